/*
 * Writes an MP4, WebM or GIF movie with FFmpeg's libraries into a hidden temporary file beside the
 * target, then renames that file over the target in finish(). The constructor validates its
 * arguments, works out the coded size and rate, checks the target, creates the temporary file,
 * opens the encoder and writes the container header. From then on, libavformat reaches the file
 * only through Impl's read, write and seek callbacks, which record the first system error in
 * ioError. addFrame converts each RGBA picture to yuv420p or to palette indices; a GIF holds its
 * first frames back until its palette is built. A process-wide log callback keeps FFmpeg's last
 * error line for exception messages.
 */
#include "files/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "core/Errors.h"
#include "files/FileIo.h"
#include "files/GifPalette.h"

namespace korvaline {

namespace {

// The largest accepted width or height, checked in the constructor before any file is touched.
constexpr int MaxSide = 16384;
// A GIF's palette is made from the frames that arrive until they fill this
// many bytes (at least one frame): 12 frames of 1280×720. Rendered frames
// show the same bodies throughout, so the first second or so holds nearly
// every colour that a later frame brings.
constexpr std::size_t GifPaletteFrameBytes = std::size_t{48} << 20;
// The rates whose delays a GIF stores exactly (100 / delay in hundredths).
constexpr int GifRates[] = {1, 2, 4, 5, 10, 20, 25, 50};

// Only `text` is lowercased, so `suffix` must be given in lowercase: "Clip.MP4" matches ".mp4",
// but no text would match ".MP4".
bool EndsWithIgnoringCase(const std::string& text, const char* suffix)
{
  const std::size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  return std::equal(text.end() - static_cast<std::ptrdiff_t>(n), text.end(), suffix,
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// ---- FFmpeg's messages ------------------------------------------------------
//
// The libraries report the reason for a failure only through their log. The
// program prints none of it; the last error line is kept and goes into the
// message of the exception instead.

std::mutex g_logMutex;
// Guarded by g_logMutex, because FFmpeg may call the log callback from its own threads as well as
// the caller's.
std::string g_lastLogError;

// FFmpeg's levels grow less severe as their numbers rise, so only error, fatal and panic lines get
// past the first test. Each kept line replaces the previous one, so only the most recent survives.
void KeepErrors(void* context, int level, const char* format, va_list args)
{
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int printPrefix = 1;
  av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return;
  std::lock_guard lock(g_logMutex);
  g_lastLogError = text;
}

// call_once installs the callback a single time for the process, even when several writers are
// constructed at once.
void InstallLogOnce()
{
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(KeepErrors); });
}

// Swapping leaves the stored text empty, so a line is reported at most once. Calling this before
// an operation discards errors from earlier work.
std::string TakeLastLogError()
{
  std::lock_guard lock(g_logMutex);
  std::string text;
  text.swap(g_lastLogError);
  return text;
}

std::string AvErrorText(int err)
{
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

const char* EncoderName(MovieFormat format)
{
  switch (format) {
    case MovieFormat::Mp4:
      return "libx264";
    case MovieFormat::WebM:
      return "libvpx-vp9";
    case MovieFormat::Gif:
      return "gif";
  }
  return "";
}

const char* MuxerName(MovieFormat format)
{
  switch (format) {
    case MovieFormat::Mp4:
      return "mp4";
    case MovieFormat::WebM:
      return "webm";
    case MovieFormat::Gif:
      return "gif";
  }
  return "";
}

std::string BaseNameOf(const std::string& path)
{
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<MovieFormat> MovieFormatForName(const std::string& path)
{
  if (EndsWithIgnoringCase(path, ".mp4")) return MovieFormat::Mp4;
  if (EndsWithIgnoringCase(path, ".webm")) return MovieFormat::WebM;
  if (EndsWithIgnoringCase(path, ".gif")) return MovieFormat::Gif;
  return std::nullopt;
}

// The strict `<` keeps the earlier, lower rate on a tie. For example, 30 gives 25 (distance 5
// against 20 for 50); 15 ties between 10 and 20 and gives 10; 120 gives 50.
int GifFrameRate(int framesPerSecond)
{
  int best = GifRates[0];
  for (int rate : GifRates)
    if (std::abs(rate - framesPerSecond) < std::abs(best - framesPerSecond)) best = rate;
  return best;
}

struct MovieWriter::Impl {
  MovieFormat format = MovieFormat::Mp4;
  int width = 0, height = 0;
  // The encoded size: even for yuv420p, whose colour is kept per 2×2 pixels.
  int codedWidth = 0, codedHeight = 0;
  int rate = 0;
  // Counts the frames accepted so far, including GIF frames still held back. It also serves as the
  // next frame's presentation time.
  int frames = 0;
  bool finished = false;
  // Set on any failure; addFrame and finish then refuse to continue.
  bool broken = false;

  // The resolved path that finish() renames onto; `tempName` is the file actually being written.
  std::string target;
  std::string tempName;
  FileHandle file;
  // The first failing system call of the output, as a system error number.
  int ioError = 0;

  AVFormatContext* muxer = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Reused for every padded frame, so the padding allocates only once.
  std::vector<std::uint8_t> padded;

  // GIF: the frames held back until the palette is made, then the mapping.
  std::optional<GifPaletteBuilder> paletteBuilder;
  std::vector<std::vector<std::uint8_t>> heldFrames;
  std::size_t heldBytes = 0;
  std::optional<GifColourMap> colours;

  // The AVIO buffer is freed through the context, because AVIO may replace the buffer it was
  // given. Because AVFMT_FLAG_CUSTOM_IO is set, avformat_free_context leaves `io` to this code.
  // Unless finish() succeeded, the handle is closed and the temporary file removed.
  ~Impl()
  {
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    if (muxer) avformat_free_context(muxer);
    avcodec_free_context(&encoder);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (!finished && !tempName.empty()) {
      file = FileHandle();
      ::unlink(tempName.c_str());
    }
  }

  // A recorded system error takes precedence and is thrown as an I/O error. Otherwise, the FFmpeg
  // error text and the last log line make up the message. The log is emptied in both cases.
  [[noreturn]] void fail(const std::string& what, int err)
  {
    broken = true;
    const std::string log = TakeLastLogError();
    if (ioError) ThrowIoFromErrno(ioError);
    std::string message = "The movie cannot be written: " + what + " (" + AvErrorText(err) + ")";
    if (!log.empty()) message += "\n" + log;
    throw Error(message);
  }

  void check(int ret, const char* what)
  {
    if (ret < 0) fail(what, ret);
  }

  // ---- Output through the file layer --------------------------------------

  static int WritePacket(void* opaque, std::uint8_t* data, int size)
  {
    // WriteAll returns a system error number (0 on success). The first one is kept for fail(), and
    // FFmpeg receives it as a negative AVERROR; success reports every byte as written.
    auto* self = static_cast<Impl*>(opaque);
    const int err = WriteAll(self->file.fd(), std::string_view(reinterpret_cast<const char*>(data), size));
    if (err) {
      if (!self->ioError) self->ioError = err;
      return AVERROR(err);
    }
    return size;
  }

  // The MP4 muxer reads back what it wrote to put the index first.
  static int ReadPacket(void* opaque, std::uint8_t* data, int size)
  {
    auto* self = static_cast<Impl*>(opaque);
    // An exception must not cross FFmpeg's C code, so the read error is turned into a return code.
    // A read of 0 bytes becomes AVERROR_EOF.
    try {
      const std::size_t n = ReadUpTo(self->file.fd(), data, static_cast<std::size_t>(size));
      return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    } catch (const InOutError&) {
      if (!self->ioError) self->ioError = errno ? errno : EIO;
      return AVERROR(EIO);
    }
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
  {
    auto* self = static_cast<Impl*>(opaque);
    // AVSEEK_SIZE asks for the file's size rather than a move; a failed fstat is returned but not
    // recorded in ioError.
    if (whence & AVSEEK_SIZE) {
      struct stat st {};
      if (::fstat(self->file.fd(), &st) != 0) return AVERROR(errno);
      return st.st_size;
    }
    // AVSEEK_FORCE is only a hint to FFmpeg, so it is masked out, leaving a plain SEEK_SET,
    // SEEK_CUR or SEEK_END for lseek.
    const off_t at = ::lseek(self->file.fd(), offset, whence & ~AVSEEK_FORCE);
    if (at < 0) {
      if (!self->ioError) self->ioError = errno;
      return AVERROR(errno);
    }
    return at;
  }

  void checkTarget()
  {
    struct stat st {};
    // A target that does not exist yet is accepted: the rename will create it.
    if (::stat(target.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) ThrowIoFromErrno(EISDIR);
    // A file the user may not write stays refused; the rename alone would
    // replace it.
    if (::access(target.c_str(), W_OK) != 0) ThrowIoFromErrno(errno);
    // A movie is written with seeks; no pipe or device can take it.
    if (!S_ISREG(st.st_mode)) ThrowIoFromErrno(EISDIR);
  }

  void createTemp()
  {
    // The base name is shortened so that the dot, the marker and up to ten random digits still fit
    // within NAME_MAX.
    std::string base = BaseNameOf(target).substr(0, NAME_MAX - 32);
    // A hidden name in the target's own folder keeps the final rename within one file system.
    const std::string prefix = FolderOf(target) + "/." + base + ".korvaline-tmp-";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = prefix + std::to_string(rd());
      const int fd = SystemCall(FileStep::CreateTemp, [&] {
        // O_EXCL guarantees a fresh file rather than someone else's; the mode is further reduced
        // by the umask.
        return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      });
      if (fd >= 0) {
        file = FileHandle(fd);
        tempName = name;
        return;
      }
      // A name clash or an interruption moves on to the next random name; any other error ends the
      // attempts. After 100 clashes the call fails with EEXIST.
      if (errno != EEXIST && errno != EINTR) ThrowIoFromErrno(errno);
    }
    ThrowIoFromErrno(EEXIST);
  }

  // ---- The encoder ----------------------------------------------------------

  void openEncoder()
  {
    // The order of steps matters here. The muxer must exist before the encoder opens, so that its
    // global-header flag can be set. The stream's parameters are copied only after avcodec_open2
    // has filled in the encoder's extradata.
    const AVCodec* codec = avcodec_find_encoder_by_name(EncoderName(format));
    if (!codec)
      throw Error(std::string("The movie cannot be written: this system's FFmpeg has no ") +
                  EncoderName(format) + " encoder");
    check(avformat_alloc_output_context2(&muxer, nullptr, MuxerName(format), nullptr), "no container");
    encoder = avcodec_alloc_context3(codec);
    if (!encoder) fail("no encoder", AVERROR(ENOMEM));
    encoder->width = codedWidth;
    encoder->height = codedHeight;
    // One tick equals one frame: at 30 fps the time base is 1/30, and frame i has pts i.
    encoder->time_base = AVRational{1, rate};
    encoder->framerate = AVRational{rate, 1};
    encoder->sample_aspect_ratio = AVRational{1, 1};
    if (format == MovieFormat::Gif) {
      encoder->pix_fmt = AV_PIX_FMT_PAL8;
    } else {
      encoder->pix_fmt = AV_PIX_FMT_YUV420P;
      // Converted as high-definition video is, and marked so, so that players
      // show the colours the View shows.
      encoder->colorspace = AVCOL_SPC_BT709;
      encoder->color_primaries = AVCOL_PRI_BT709;
      encoder->color_trc = AVCOL_TRC_BT709;
      encoder->color_range = AVCOL_RANGE_MPEG;
      // A key frame every ten seconds keeps seeking quick.
      encoder->gop_size = 10 * rate;
    }
    // Containers that keep codec headers out of band need them in extradata rather than in the
    // stream.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (format == MovieFormat::Mp4) {
      av_dict_set(&options, "preset", "veryfast", 0);
      av_dict_set(&options, "crf", "18", 0);
    } else if (format == MovieFormat::WebM) {
      av_dict_set(&options, "crf", "30", 0);
      // With libvpx, crf only acts as constant quality when the bitrate target is 0.
      av_dict_set(&options, "b", "0", 0);
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "row-mt", "1", 0);
    }
    const int opened = avcodec_open2(encoder, codec, &options);
    // Options the encoder did not consume remain in the dictionary and are freed here.
    av_dict_free(&options);
    check(opened, (std::string("the encoder ") + EncoderName(format) + " does not start").c_str());

    stream = avformat_new_stream(muxer, nullptr);
    if (!stream) fail("no stream", AVERROR(ENOMEM));
    check(avcodec_parameters_from_context(stream->codecpar, encoder), "no stream parameters");
    // avformat_write_header may still change the stream's time base, which is why encode()
    // rescales each packet.
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = AVRational{rate, 1};
    stream->r_frame_rate = AVRational{rate, 1};

    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet) fail("no frame", AVERROR(ENOMEM));
    frame->format = encoder->pix_fmt;
    frame->width = codedWidth;
    frame->height = codedHeight;
    check(av_frame_get_buffer(frame, 0), "no frame");

    if (format != MovieFormat::Gif) {
      // The source and destination sizes are equal, so this performs only the RGBA to yuv420p
      // conversion, not scaling. A GIF has no scaler; its colours go through the palette mapping
      // instead.
      scaler = sws_getContext(codedWidth, codedHeight, AV_PIX_FMT_RGBA, codedWidth, codedHeight,
                              AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
      if (!scaler) fail("no colour conversion", AVERROR(EINVAL));
      // Full-range RGB in, studio-range BT.709 out.
      check(sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                     sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16),
            "no colour conversion");
    }
  }

  void openOutput()
  {
    constexpr int BufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    if (!buffer) fail("no output buffer", AVERROR(ENOMEM));
    // `this` becomes the opaque pointer passed to the callbacks, which works because Impl lives at
    // a fixed address behind unique_ptr. The write flag is 1 and the buffer is 64 KiB.
    io = avio_alloc_context(buffer, BufferSize, 1, this, ReadPacket, WritePacket, Seek);
    if (!io) {
      // Until avio_alloc_context succeeds, this code alone owns the buffer, so it frees it here.
      av_free(buffer);
      fail("no output", AVERROR(ENOMEM));
    }
    muxer->pb = io;
    // Tells libavformat that `pb` belongs to the caller, so it neither opens nor closes it.
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The MP4 muxer opens the file a second time by this name to move its
    // index to the front; "file:" keeps a name with a colon a file name.
    muxer->url = av_strdup(("file:" + tempName).c_str());
    AVDictionary* options = nullptr;
    // The index first lets a browser start playing before the whole file is in.
    if (format == MovieFormat::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    check(written, "the header");
  }

  void encode(const AVFrame* picture)
  {
    // A null picture puts the encoder into flush mode, as finish() does.
    check(avcodec_send_frame(encoder, picture), "the encoder refuses a frame");
    for (;;) {
      const int got = avcodec_receive_packet(encoder, packet);
      // EAGAIN means the encoder needs more input; EOF means a flush is complete. Either way,
      // every packet it produced has been written.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      check(got, "the encoder fails");
      // Every picture lasts one tick of 1/rate.
      if (packet->duration <= 0) packet->duration = 1;
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(muxer, packet), "a frame cannot be stored");
    }
  }

  void encodeVideo(std::span<const std::uint8_t> rgba)
  {
    const std::uint8_t* source = rgba.data();
    if (codedWidth != width || codedHeight != height) {
      // Repeat the last column and row.
      padded.resize(static_cast<std::size_t>(codedWidth) * codedHeight * 4);
      const std::size_t row = static_cast<std::size_t>(width) * 4,
                        codedRow = static_cast<std::size_t>(codedWidth) * 4;
      for (int y = 0; y < codedHeight; ++y) {
        const std::uint8_t* from = rgba.data() + std::min(y, height - 1) * row;
        std::uint8_t* to = padded.data() + y * codedRow;
        std::memcpy(to, from, row);
        if (codedWidth != width) std::memcpy(to + row, from + row - 4, 4);
      }
      source = padded.data();
    }
    // The encoder may still hold a reference to the frame's buffers, so they must be made writable
    // before they are overwritten.
    check(av_frame_make_writable(frame), "no frame");
    const std::uint8_t* planes[1] = {source};
    const int strides[1] = {codedWidth * 4};
    sws_scale(scaler, planes, strides, 0, codedHeight, frame->data, frame->linesize);
    // `frames` is incremented only in addFrame, after the encoding succeeds.
    frame->pts = frames;
    encode(frame);
  }

  void encodeGif(std::span<const std::uint8_t> rgba, int index)
  {
    check(av_frame_make_writable(frame), "no frame");
    // For PAL8, data[0] receives one index per pixel, and data[1] holds the 256-entry palette as
    // 32-bit ARGB words; the alpha byte is forced to opaque.
    colours->map(rgba, width, height, frame->data[0], frame->linesize[0]);
    auto* palette = reinterpret_cast<std::uint32_t*>(frame->data[1]);
    const auto& colourList = colours->palette();
    // Unused entries repeat the background, which keeps its index 0.
    for (std::size_t i = 0; i < 256; ++i)
      palette[i] = 0xff000000u | (i < colourList.size() ? colourList[i] : colourList[0]);
    frame->pts = index;
    encode(frame);
  }

  void makePaletteAndSendHeld()
  {
    colours.emplace(paletteBuilder->build());
    paletteBuilder.reset();
    // Held frames are already counted in `frames`, so they take the pts values just before it.
    // With 14 held of 14 frames, the first is 0.
    const int first = frames - static_cast<int>(heldFrames.size());
    for (std::size_t i = 0; i < heldFrames.size(); ++i) {
      encodeGif(heldFrames[i], first + static_cast<int>(i));
      // Each buffer is released as soon as its frame is sent, so memory shrinks while the backlog
      // is drained.
      heldFrames[i] = {};
    }
    heldFrames.clear();
    heldBytes = 0;
  }
};

MovieWriter::MovieWriter(const std::string& path, MovieFormat format, int width, int height,
                         int framesPerSecond)
    : m_impl(std::make_unique<Impl>())
{
  if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
    throw Error("A movie's pictures are 1 to " + std::to_string(MaxSide) + " pixels each way, not " +
                std::to_string(width) + "×" + std::to_string(height));
  if (framesPerSecond < 1 || framesPerSecond > 120)
    throw Error("A movie has 1 to 120 frames per second, not " + std::to_string(framesPerSecond));
  // The name is refused before any library or file work starts.
  if (IsInvalidFileName(path)) throw InOutError(3);
  InstallLogOnce();
  // Discards any error line left behind by an earlier writer, so it cannot appear in this writer's
  // messages.
  TakeLastLogError();

  Impl& m = *m_impl;
  m.format = format;
  m.width = width;
  m.height = height;
  const bool evenSizes = format != MovieFormat::Gif;
  // Rounds up to even for yuv420p: a width of 5 becomes 6 and a height of 4 stays 4. A GIF keeps
  // odd sizes.
  m.codedWidth = evenSizes ? (width + 1) / 2 * 2 : width;
  m.codedHeight = evenSizes ? (height + 1) / 2 * 2 : height;
  m.rate = format == MovieFormat::Gif ? GifFrameRate(framesPerSecond) : framesPerSecond;
  // Replace the file a link points to, so that the link stays a link.
  m.target = SaveTarget(path);
  // If any of these steps throws, the already-constructed member m_impl is destroyed, and ~Impl
  // then removes the temporary file.
  m.checkTarget();
  m.createTemp();
  m.openEncoder();
  m.openOutput();
}

MovieWriter::~MovieWriter() = default;

void MovieWriter::addFrame(std::span<const std::uint8_t> rgba)
{
  Impl& m = *m_impl;
  // Picture sizes are checked before any state changes, so a refused picture leaves the movie
  // usable.
  if (m.finished || m.broken) throw Error("The movie cannot take more frames: it is finished or has failed");
  const std::size_t expected = static_cast<std::size_t>(m.width) * m.height * 4;
  if (rgba.size() != expected)
    throw Error("A movie's frame of " + std::to_string(m.width) + "×" + std::to_string(m.height) + " takes " +
                std::to_string(expected) + " bytes, not " + std::to_string(rgba.size()));
  TakeLastLogError();
  try {
    // Any failure while encoding marks the movie broken, so later calls are refused instead of
    // writing after a half-finished step.
    if (m.format != MovieFormat::Gif) {
      m.encodeVideo(rgba);
    } else if (m.colours) {
      m.encodeGif(rgba, m.frames);
    } else {
      if (!m.paletteBuilder) {
        // The first picture's corner is the background.
        m.paletteBuilder.emplace((std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2]);
      }
      m.paletteBuilder->addPicture(rgba);
      m.heldFrames.emplace_back(rgba.begin(), rgba.end());
      m.heldBytes += rgba.size();
      // Held GIF frames count at once and return early. The other paths count a frame only after
      // it has been encoded, so a frame that fails is not counted.
      ++m.frames;
      // Until this threshold is reached, every frame is both held and fed to the palette builder.
      // After it, frames are mapped straight away.
      if (m.heldBytes >= GifPaletteFrameBytes) m.makePaletteAndSendHeld();
      return;
    }
  } catch (...) {
    m.broken = true;
    throw;
  }
  ++m.frames;
}

void MovieWriter::finish()
{
  Impl& m = *m_impl;
  if (m.finished || m.broken) throw Error("The movie cannot be finished: it is finished or has failed");
  if (m.frames == 0) throw Error("A movie needs at least one frame");
  TakeLastLogError();
  try {
    // A GIF that never reached the threshold gets its palette from all of its frames here.
    if (m.format == MovieFormat::Gif && !m.colours) m.makePaletteAndSendHeld();
    m.encode(nullptr);
    m.check(av_write_trailer(m.muxer), "the end of the file");
    avio_flush(m.io);
    if (m.ioError) ThrowIoFromErrno(m.ioError);
    // A write error that did not come through the callbacks' ioError is still caught through the
    // context's own error field.
    if (m.io->error < 0) m.fail("the file", m.io->error);

    struct stat st {};
    if (::stat(m.target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      // Keep owner and mode of the file being replaced, where allowed.
      [[maybe_unused]] const int owned = ::fchown(m.file.fd(), st.st_uid, st.st_gid);
      ::fchmod(m.file.fd(), st.st_mode & 07777);
    }
    // Some file systems cannot sync, or are mounted read-only, and report EINVAL or EROFS; those
    // errors are tolerated.
    if (SystemCall(FileStep::Sync, [&] { return ::fsync(m.file.fd()); }) != 0 && errno != EINVAL &&
        errno != EROFS)
      ThrowIoFromErrno(errno);
    // The descriptor is released from the handle so that it is closed exactly once, here, and a
    // close failure can be reported. EINTR on close is tolerated.
    const int fd = m.file.release();
    if (SystemCall(FileStep::Close, [&] { return ::close(fd); }) != 0 && errno != EINTR)
      ThrowIoFromErrno(errno);
    // rename replaces the target in one step, so readers see either the old file or the complete
    // movie.
    if (SystemCall(FileStep::Rename, [&] { return ::rename(m.tempName.c_str(), m.target.c_str()); }) != 0)
      ThrowIoFromErrno(errno);
  } catch (...) {
    m.broken = true;
    throw;
  }
  // Set only after the rename, so that the destructor does not try to remove a temporary file that
  // no longer exists. If SyncFolder then throws, the movie is already in place.
  m.finished = true;
  SyncFolder(FolderOf(m.target));
}

int MovieWriter::framesWritten() const
{
  // For a GIF, this includes frames still held back before the palette is made.
  return m_impl->frames;
}

}  // namespace korvaline
