#pragma once
// File names between the windows (QString) and the file layer (bytes as the
// system takes them): every dialog's answer and every name shown goes
// through here, so that one name always means one file.

#include <QString>
#include <string>

class QMimeData;

namespace korvaline {

// `name` in the local 8-bit encoding of file names.
std::string SystemFileName(const QString& name);

// A file name of the file layer, for showing.
QString ShownFileName(const std::string& name);

// The one local file dragged onto a window; empty when several files or
// none are, or something else.
QString DroppedFileName(const QMimeData* dropped);

}  // namespace korvaline
