#pragma once
// Movies of rendered pictures, encoded in-process with FFmpeg's libraries
// (libavcodec, libavformat, libswscale); no outside program is run.
//
// Three kinds, chosen by the file's ending:
//  - MP4: H.264 in yuv420p. That sampling needs even sizes, so an odd width or
//    height is padded to even by repeating the last column or row: the movie
//    is then one pixel wider or taller than the pictures.
//  - WebM: VP9 in yuv420p, padded the same way.
//  - GIF: 256 colours (PAL8). The palette is made from the first frames
//    (MovieWriter.cpp says how many), every colour is then mapped to its
//    nearest palette entry without dithering, and the colour of the first
//    picture's corner (the background) keeps a palette entry of its own, so a
//    flat background stays exactly that colour in every frame.
//
// Frame timing: the time base is 1/fps and frame i is shown at i/fps, so a
// player reports fps/1 as the rate. A GIF counts its delays in hundredths of a
// second and so can only play rates of 100/d frames per second; the whole
// numbers among them are 1, 2, 4, 5, 10, 20, 25 and 50 (one hundredth is shown
// far slower by most viewers, so 100 is left out). A GIF asked for another
// rate is written at the nearest of these (GifFrameRate).
//
// Memory stays bounded whatever the length: frames are encoded as they come,
// only the GIF keeps a bounded number of first frames until its palette is
// made.
//
// The first writer takes over FFmpeg's log for the process: nothing is
// printed, and the last error line the libraries give goes into the message
// of the exception that reports their failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace korvaline {

enum class MovieFormat { Mp4, WebM, Gif };

// By the name's ending (.mp4, .webm, .gif, any case); nothing for another.
std::optional<MovieFormat> MovieFormatForName(const std::string& path);

// The rate a GIF asked for `framesPerSecond` is written at: the nearest of
// 1, 2, 4, 5, 10, 20, 25, 50 (the lower one of two as near).
int GifFrameRate(int framesPerSecond);

class MovieWriter {
 public:
  // Starts a movie of width×height pictures at framesPerSecond (1..120) for `path`.
  // Nothing appears at `path` until finish(): the movie is written to a temporary
  // file in the same folder and renamed over `path` at the end. Throws InOutError
  // (core/Errors.h) when the file cannot be made, with the file layer's codes/texts.
  // Throws Error for a size below 1×1 or above 16384×16384, a rate outside
  // 1..120, or an encoder that this system's FFmpeg lacks (named in the text).
  MovieWriter(const std::string& path, MovieFormat format, int width, int height, int framesPerSecond);
  ~MovieWriter();  // without a successful finish(): the temporary file is removed
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // One picture: width*height*4 RGBA bytes, rows from the top (as RgbaImage).
  // Movies are opaque: alpha is ignored. Throws Error for a picture of
  // another size or after finish(), and Error or InOutError when encoding or
  // writing fails (the movie is then lost; the destructor removes it).
  void addFrame(std::span<const std::uint8_t> rgba);

  // Flushes the encoder, writes the trailer and moves the file into place.
  // Throws as addFrame does; a movie of no frames is refused with Error.
  void finish();

  int framesWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace korvaline
