#pragma once
// Reading movies back with the ffprobe and ffmpeg programs, for the tests of
// the movie writer and of the View's movie export. The programs are the
// reference: what they read is what a player shows.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace korvaline::test {

inline std::string RunForOutput(const std::string& command)
{
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline bool HaveMoviePrograms()
{
  return std::system("ffprobe -version >/dev/null 2>&1") == 0 &&
         std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

inline std::string ShellQuoted(const std::string& text)
{
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What ffprobe tells of the first video stream, counting the frames by
// decoding them: codec_name, pix_fmt, width, height, r_frame_rate,
// avg_frame_rate, nb_read_frames.
inline std::map<std::string, std::string> ProbeMovie(const std::string& path)
{
  const std::string text = RunForOutput(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,pix_fmt,width,height,r_frame_rate,avg_frame_rate,nb_read_frames -of default=nw=1 " +
      ShellQuoted(path) + " 2>/dev/null");
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  return fields;
}

// Frame `index` of a movie decoded to RGB, three bytes a pixel row by row;
// empty when it cannot be decoded.
inline std::vector<std::uint8_t> DecodeMovieFrame(const std::string& path, int index)
{
  TempDir dir;
  const std::string raw = dir.file("frame.rgb");
  const std::string command = "ffmpeg -v error -nostdin -i " + ShellQuoted(path) + " -vf " +
                              ShellQuoted("select=eq(n\\," + std::to_string(index) + ")") +
                              " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + ShellQuoted(raw) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(raw)) return {};
  return ReadAll(raw);
}

}  // namespace korvaline::test
