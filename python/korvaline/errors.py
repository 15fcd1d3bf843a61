"""The engine's errors (core/Errors.h) as Python exceptions.

Each carries the engine's message, the text korvaline-cli prints, as str(e).
"""


class Error(Exception):
    """Any error of the engine."""


class InOutError(Error, OSError):
    """A file could not be read or written. `code` is the runtime's I/O code
    (2 "File not found", 5 "File access denied", 100 "Read beyond end of
    file", ...)."""

    code = None


class ConvertError(Error, ValueError):
    """A text that is not a number where a number is read."""


class XyzError(Error, ValueError):
    """A malformed extended-XYZ file or a frame that is not there; the message
    names the line."""


class FloatError(Error, ArithmeticError):
    """A floating-point error of the force law or of a step: "Invalid floating
    point operation", "Floating point division by zero" or "Floating point
    overflow".

    `kind` is 'invalid', 'divide-by-zero' or 'overflow'. Raised by run() and
    relax() it also carries `configuration`, the state of the last completed
    pass or step (what `korvaline-cli run`/`relax` would write), and `passes`
    (run: the passes completed in this call) or `steps` (relax: the steps
    completed). forces() raises it without them.
    """

    kind = None
    configuration = None
