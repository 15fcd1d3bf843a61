// Extended XYZ: the frame the program writes, what other tools make of it, the
// exact round trip, the foreign forms the reader accepts and its errors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/State.h"
#include "files/ExtendedXyz.h"
#include "files/MiniXyz.h"
#include "support/TestSupport.h"

namespace korvaline {
namespace {

using test::SameBits;

// A state with every slot usable and none present yet. Slots are indexed 1..MaxSlots, which the
// error messages below give as 60.
State Slots60()
{
  State s;
  s.usedSlotCount = MaxSlots;
  return s;
}

void Put(State& s, int slot, Extended x, Extended y, Extended z, Extended ux = 0, Extended uy = 0,
         Extended uz = 0)
{
  // The slot is marked present and given its coordinates and velocities, which default to zero.
  s.Present[slot] = 1;
  s.X[slot] = x;
  s.Y[slot] = y;
  s.Z[slot] = z;
  s.UX[slot] = ux;
  s.UY[slot] = uy;
  s.UZ[slot] = uz;
  // Called after the values are set so that it works from them. The later checks compare the New
  // and Display arrays against X, Y and Z.
  SyncWorkingAndDisplay(s);
}

// The 15 per-slot arrays, as pointers to members: positions, velocities, their New copies and the
// three Display coordinates. SameSlots walks all of them in one loop.
const ExtSlots Configuration::*const AllArrays[] = {
    &Configuration::X,        &Configuration::Y,        &Configuration::Z,       &Configuration::UX,
    &Configuration::UY,       &Configuration::UZ,       &Configuration::XNew,    &Configuration::YNew,
    &Configuration::ZNew,     &Configuration::UXNew,    &Configuration::UYNew,   &Configuration::UZNew,
    &Configuration::DisplayX, &Configuration::DisplayY, &Configuration::DisplayZ};

// Every slot value, flag and parameter of two states alike in their bits.
bool SameSlots(const State& a, const State& b)
{
  // SameBits is used rather than ==, so -0 differs from 0 and a NaN can still match. The loop also
  // covers index 0.
  if (a.Present != b.Present || a.usedSlotCount != b.usedSlotCount || a.passCount != b.passCount)
    return false;
  for (const auto member : AllArrays)
    for (int i = 0; i <= MaxSlots; ++i)
      if (!SameBits((a.*member)[i], (b.*member)[i])) return false;
  // The eleven Extended parameters, dt and A1..D3, must match bit for bit as well.
  for (const Extended State::*p : {&State::dt, &State::A1, &State::B1, &State::A2, &State::B2, &State::C2,
                                   &State::D2, &State::A3, &State::B3, &State::C3, &State::D3})
    if (!SameBits(a.*p, b.*p)) return false;
  return true;
}

// An 80-bit value of random bits: any sign, exponent and significand,
// denormals and zeros included, infinities and NaNs left out.
Extended RandomFinite(std::mt19937_64& rng)
{
  std::uint64_t significand = rng();
  // In the 80-bit format the exponent is 15 bits. Taking it modulo 0x7fff gives 0..0x7ffe, so the
  // all-ones exponent of infinities and NaNs never comes up.
  std::uint16_t exponent = static_cast<std::uint16_t>(rng() % 0x7fff);
  // A one-in-six chance forces a zero exponent and a one-in-nine chance a zero significand. Zeros
  // and denormals therefore turn up often.
  if (rng() % 6 == 0) exponent = 0;
  if (rng() % 9 == 0) significand = 0;
  // With a zero exponent the explicit integer bit is cleared, which gives a zero or a denormal.
  // Otherwise it is set, as a normal number needs.
  if (exponent == 0)
    significand &= ~(1ull << 63);
  else
    significand |= 1ull << 63;  // normal numbers carry their integer bit
  // Bit 15 of the exponent word is the sign, set half the time.
  if (rng() & 1) exponent |= 0x8000;
  return test::FromParts(significand, exponent);
}

// Each slot is left absent with a one-in-three chance and is otherwise filled with six random
// finite values.
State RandomConfiguration(std::mt19937_64& rng)
{
  State s = Slots60();
  for (int i = 1; i <= MaxSlots; ++i) {
    if (rng() % 3 == 0) continue;
    Put(s, i, RandomFinite(rng), RandomFinite(rng), RandomFinite(rng), RandomFinite(rng), RandomFinite(rng),
        RandomFinite(rng));
  }
  // X[2] is set after Put, so XNew[2] no longer matches it. If slot 2 is absent, it carries a
  // value that must not be written.
  s.X[2] = 5;  // maybe absent, with a value
  return s;
}

TEST(ExtendedXyz, FrameHasTheAgreedLayout)
{
  State s = Slots60();
  Put(s, 1, 0.5L, -2, 0, 0.25L, 0, -1);
  Put(s, 4, 1e-5L, 3, -0.0L, 0, 1e300L, 0);
  s.Present[2] = 0;
  s.X[2] = 99;  // absent: not written
  s.A3 = 1;
  s.B3 = 0.3L;
  s.D2 = -7;
  // Only slots 1 and 4 are present, so the count is 2. The options give pass=12, dt=0.001 and
  // mode=Taoscope. The parameters come from the state, in the order A1, B1, A2, B2, C2, D2, A3,
  // B3, C3, D3.
  const std::string frame = XyzFrame(s, {12, 0.001L, true});
  // Odd slots are Ar and even ones Ne, and the slot is the last column. Numbers take their
  // shortest form: 1e-5 gives "1e-05", -0.0 gives "-0" and 1e300 gives "1e+300".
  EXPECT_EQ(frame,
            "2\n"
            "Properties=species:S:1:pos:R:3:velo:R:3:slot:I:1 pass=12 dt=0.001 mode=Taoscope "
            "A1=0 B1=0 A2=0 B2=0 C2=0 D2=-7 A3=1 B3=0.3 C3=0 D3=0\n"
            "Ar 0.5 -2 0 0.25 0 -1 1\n"
            "Ne 1e-05 3 -0 0 1e+300 0 4\n");
  // A false mode flag writes Gravoscope.
  EXPECT_NE(XyzFrame(s, {0, 0, false}).find(" mode=Gravoscope "), std::string::npos);
  // An empty configuration with default options still gives a frame whose count is 0.
  EXPECT_EQ(XyzFrame(Slots60(), {}).substr(0, 2), "0\n");
}

TEST(ExtendedXyz, AnIndependentReaderSeesTheSameFramesSpeciesAndCoordinates)
{
  test::TempDir dir;
  std::mt19937_64 rng(42);
  std::vector<State> states;
  {
    // The writer lives inside the block, so the file is finished before MiniReadXyz reads it.
    XyzTrajectoryWriter writer(dir.file("t.xyz"));
    for (int f = 0; f < 4; ++f) {
      states.push_back(RandomConfiguration(rng));
      // Frame f gets pass f*10, so the four frames carry 0, 10, 20 and 30.
      writer.write(states.back(), {f * 10, 0.01L, false});
    }
    EXPECT_EQ(writer.framesWritten(), 4);
    writer.close();
  }
  bool ok = false;
  const auto frames = test::MiniReadXyz(test::ReadText(dir.file("t.xyz")), ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(frames.size(), states.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const State& s = states[f];
    std::size_t atom = 0, argon = 0, neon = 0;
    // Atoms must come in ascending slot order with absent slots skipped. The running atom index
    // tracks this.
    for (int i = 1; i <= MaxSlots; ++i) {
      if (!s.isPresent(i)) continue;
      ASSERT_LT(atom, frames[f].atoms.size());
      const test::MiniAtom& a = frames[f].atoms[atom++];
      EXPECT_EQ(a.slot, i);
      EXPECT_EQ(a.species, i % 2 ? "Ar" : "Ne");
      (i % 2 ? argon : neon)++;
      const Extended want[6] = {s.X[i], s.Y[i], s.Z[i], s.UX[i], s.UY[i], s.UZ[i]};
      const Extended got[6] = {a.pos[0], a.pos[1], a.pos[2], a.velo[0], a.velo[1], a.velo[2]};
      for (int k = 0; k < 6; ++k) EXPECT_TRUE(SameBits(got[k], want[k])) << "frame " << f << " slot " << i;
    }
    EXPECT_EQ(atom, frames[f].atoms.size());
    // Guards against a frame with no present slots, which would leave the comparison empty.
    EXPECT_GT(argon + neon, 0u);
    // The pass must appear as a separate key, with spaces on both sides.
    EXPECT_NE(frames[f].comment.find(" pass=" + std::to_string(f * 10) + " "), std::string::npos);
  }
}

TEST(ExtendedXyz, ImportGivesBackEveryFrameBitForBit)
{
  test::TempDir dir;
  std::mt19937_64 rng(7);
  std::vector<State> states;
  {
    XyzTrajectoryWriter writer(dir.file("t.xyz"));
    for (int f = 0; f < 25; ++f) {
      states.push_back(RandomConfiguration(rng));
      // The writer is destroyed without an explicit close() before the file is counted and read.
      writer.write(states.back(), {f, 0, false});
    }
  }
  EXPECT_EQ(CountXyzFrames(dir.file("t.xyz")), 25);
  for (int f = 0; f < 25; ++f) {
    State back = Slots60();
    // Each frame is imported into a fresh state. Its presence flags and six values must match bit
    // for bit.
    ImportXyzFrame(back, dir.file("t.xyz"), f);
    for (int i = 1; i <= MaxSlots; ++i) {
      const State& s = states[f];
      ASSERT_EQ(back.isPresent(i), s.isPresent(i)) << "frame " << f << " slot " << i;
      if (!s.isPresent(i)) continue;
      const Extended want[6] = {s.X[i], s.Y[i], s.Z[i], s.UX[i], s.UY[i], s.UZ[i]};
      const Extended got[6] = {back.X[i], back.Y[i], back.Z[i], back.UX[i], back.UY[i], back.UZ[i]};
      for (int k = 0; k < 6; ++k) ASSERT_TRUE(SameBits(got[k], want[k])) << "frame " << f << " slot " << i;
      // The comparison is against X, Y and UZ rather than the New arrays of the source, whose
      // XNew[2] differs from X[2]. Import must fill the New and Display copies from the read
      // values.
      EXPECT_TRUE(SameBits(back.XNew[i], s.X[i]) && SameBits(back.UZNew[i], s.UZ[i]) &&
                  SameBits(back.DisplayY[i], s.Y[i]));
    }
  }
  // Counting from the end.
  State last = Slots60(), direct = Slots60();
  // A frame of -1 counts from the end: with 25 frames it is frame 24, the same in every array and
  // parameter.
  ImportXyzFrame(last, dir.file("t.xyz"), -1);
  ImportXyzFrame(direct, dir.file("t.xyz"), 24);
  EXPECT_TRUE(SameSlots(last, direct));
}

TEST(ExtendedXyz, NonFiniteValuesComeBackWithoutTheirPayload)
{
  State s = Slots60();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  // Exponent word 0xFFFF means the sign bit is set and the exponent is all ones. The significand
  // has the integer and quiet bits set, and 0x1234 is its payload.
  const Extended payloadNaN = test::FromParts(0xC000000000001234ull, 0xFFFF);  // negative, with a payload
  Put(s, 3, inf, -inf, payloadNaN, -0.0L, 0, 0);
  // An infinite dt in the options is written as "dt=inf".
  const std::string text = XyzFrame(s, {0, inf, false});
  // The NaN is written as plain "nan", and -0.0 as "-0".
  EXPECT_NE(text.find("Ar inf -inf nan -0 0 0 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" dt=inf "), std::string::npos);

  State back = Slots60();
  XyzFrameHeader header;
  ImportXyzFrameFromText(back, text, 0, header);
  EXPECT_TRUE(SameBits(back.X[3], inf));
  EXPECT_TRUE(SameBits(back.Y[3], -inf));
  EXPECT_TRUE(std::isnan(back.Z[3]));
  // Reading "nan" gives the default quiet NaN, so the payload and the sign bit are gone.
  EXPECT_TRUE(SameBits(back.Z[3], std::numeric_limits<Extended>::quiet_NaN()));  // payload and sign gone
  EXPECT_TRUE(SameBits(back.UX[3], -0.0L));
  // header.number gives an optional that holds the infinity read for dt.
  EXPECT_TRUE(header.number("dt") && SameBits(*header.number("dt"), inf));
}

TEST(ExtendedXyz, HeaderAndUntouchedState)
{
  State s = Slots60();
  Put(s, 5, 1, 2, 3);
  s.dt = 0.125L;
  s.A1 = 3;
  s.B3 = 0.3L;
  const std::string text = XyzFrame(s, {77, 0.002L, true});

  State target = Slots60();
  Put(target, 5, 9, 9, 9);
  // Slot 6 is not in the frame. After import it is absent, but its X and UXNew values are kept.
  Put(target, 6, 8, 8, 8, 1, 1, 1);  // not in the frame: becomes absent, keeps its values
  target.passCount = 4;
  target.dt = 5;
  XyzFrameHeader header;
  ImportXyzFrameFromText(target, text, 0, header);
  EXPECT_TRUE(target.isPresent(5));
  EXPECT_EQ(target.X[5], 1);
  EXPECT_FALSE(target.isPresent(6));
  EXPECT_EQ(target.X[6], 8);
  EXPECT_EQ(target.UXNew[6], 1);
  // dt, the parameters and passCount stay as they were. The frame's values are available only
  // through the header, for the caller to apply.
  EXPECT_EQ(target.dt, 5);  // the caller decides about dt and the parameters
  EXPECT_EQ(target.A1, 0);
  EXPECT_EQ(target.passCount, 4);

  EXPECT_TRUE(header.hasPass && header.pass == 77);
  EXPECT_EQ(header.number("dt"), 0.002L);
  EXPECT_TRUE(header.hasMode && header.taoscope);
  // Every name in ParameterNumbers must be found as a number in the header.
  for (const ConfigurationNumber& p : ParameterNumbers) EXPECT_TRUE(header.number(p.name)) << p.name;
  EXPECT_EQ(header.number("A1"), 3);
  EXPECT_EQ(header.number("B3"), 0.3L);
}

// Texts that other tools write, and what each must give.
TEST(ExtendedXyz, ReadsWhatOtherToolsWrite)
{
  struct Present {
    int slot;
    Extended x, y, z, ux;
  };
  struct Case {
    const char* name;
    std::string text;
    int frame;
    std::vector<Present> want;
  };
  // Without a slot column, atoms fill slots 1, 2, ... in file order. This is why the Z:I:1 column,
  // with 18 and 2, leaves the slots at 1 and 2. Velocities named "velocities" land in UX, a
  // missing velocity column leaves UX at 0, and extra columns are ignored.
  const Case cases[] = {
      {"library style: quoted values, arrays, velocities under another name, extra columns",
       "2\n"
       "Lattice=\"10.0 0.0 0.0 0.0 10.0 0.0 0.0 0.0 10.0\" "
       "Properties=species:S:1:pos:R:3:velocities:R:3:Z:I:1 "
       "energy=-1.25 pbc=\"F F F\" note=\"say \\\"hi\\\"\" arr={1 2 3} flag\n"
       "Ar 0.1 0.2 0.3 1.5 0 0 18\n"
       "He 1 2 3 -1 0 0 2\n",
       0,
       {{1, 0.1L, 0.2L, 0.3L, 1.5L}, {2, 1, 2, 3, -1}}},
      {"species after the positions, no velocities",
       "1\nProperties=pos:R:3:species:S:1:forces:R:3\n1 2 3 Ne 0 0 0\n",
       0,
       {{1, 1, 2, 3, 0}}},
      {"slot column in any order",
       "2\nproperties=slot:I:1:species:S:1:pos:R:3\n7 Ar 1 1 1\n  2\tNe  -1 -1 -1  \n",
       0,
       {{7, 1, 1, 1, 0}, {2, -1, -1, -1, 0}}},
      {"plain XYZ, free text comment with a lone quote, extra columns",
       "2\nit's water, more or less\nO 0 0 0.5 0.1\nH 0.75 0 -0.25\n",
       0,
       {{1, 0, 0, 0.5L, 0}, {2, 0.75L, 0, -0.25L, 0}}},
      {"CR LF, blank lines between frames, second frame",
       "1\r\nProperties=species:S:1:pos:R:3\r\nAr 1 1 1\r\n\r\n\r\n  1 \r\ncomment\r\nAr +2.5E+0 NaN "
       "-Infinity\r\n",
       1,
       {{1, 2.5L, std::numeric_limits<Extended>::quiet_NaN(), -std::numeric_limits<Extended>::infinity(),
         0}}},
      {"no line end after the last line, last frame counted from the end",
       "1\n\nAr 1 2 3\n1\n\nAr 4 5 6",
       -1,
       {{1, 4, 5, 6, 0}}},
      {"an empty frame", "0\nProperties=species:S:1:pos:R:3\n", 0, {}},
  };
  for (const Case& c : cases) {
    State s = Slots60();
    // Slot 40 is not in any case, so a present slot 40 shows that import clears every slot its
    // frame does not name.
    Put(s, 40, 1, 1, 1);  // present before: absent after
    XyzFrameHeader header;
    try {
      ImportXyzFrameFromText(s, c.text, c.frame, header);
    } catch (const Error& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
      continue;
    }
    int present = 0;
    for (int i = 1; i <= MaxSlots; ++i) present += s.isPresent(i);
    // The count of present slots must equal the expected atoms. This also shows that slot 40 was
    // cleared.
    EXPECT_EQ(present, static_cast<int>(c.want.size())) << c.name;
    for (const Present& p : c.want) {
      EXPECT_TRUE(s.isPresent(p.slot)) << c.name;
      EXPECT_TRUE(SameBits(s.X[p.slot], p.x)) << c.name;
      EXPECT_TRUE(SameBits(s.Y[p.slot], p.y)) << c.name;
      EXPECT_TRUE(SameBits(s.Z[p.slot], p.z)) << c.name;
      EXPECT_TRUE(SameBits(s.UX[p.slot], p.ux)) << c.name;
      // The New and Display copies must follow the imported values.
      EXPECT_TRUE(SameBits(s.XNew[p.slot], p.x) && SameBits(s.DisplayZ[p.slot], p.z)) << c.name;
    }
  }
}

TEST(ExtendedXyz, BadInputIsNamedByLineAndChangesNothing)
{
  const std::string props = "Properties=species:S:1:pos:R:3:velo:R:3:slot:I:1";
  // A frame of 61 atoms, one more than there are slots.
  std::string many = "61\n\n";
  for (int i = 0; i < 61; ++i) many += "Ar 0 0 0\n";
  struct Case {
    std::string text;
    int frame;
    std::string message;
  };
  // Messages name the 1-based line and frame count. A frame that does not exist is reported
  // without a line. Of the last two cases, the first is valid as frame 0, because a plain frame
  // takes 4 or more columns, so only frame 1 is missing.
  const Case cases[] = {
      {"abc\n\nAr 0 0 0\n", 0, "Line 1: 'abc' is not a number of atoms"},
      {"\n\n-2\n", 0, "Line 3: '-2' is not a number of atoms"},
      {"2\n\nAr 0 0 0\n", 0, "Line 1: the frame of 2 atoms is cut short: the file ends after line 3"},
      {"1\n\nAr 0 0 0\n3\n", 1, "Line 4: the frame of 3 atoms is cut short: the file ends after line 4"},
      {"1\n\nAr 0 zero 0\n", 0, "Line 3: 'zero' is not a valid floating point value (y of atom 1)"},
      {"1\n\nAr 0 0 1e99999\n", 0, "Line 3: '1e99999' is not a valid floating point value (z of atom 1)"},
      {"1\n\nAr 0 0\n", 0, "Line 3: 3 columns where 4 or more are expected: 'Ar 0 0'"},
      {"1\n" + props + "\nAr 0 0 0 0 0 0 1 9\n", 0,
       "Line 3: 9 columns where 8 are expected: 'Ar 0 0 0 0 0 0 1 9'"},
      {"1\n" + props + "\nAr 0 0 0 0 0 x 1\n", 0,
       "Line 3: 'x' is not a valid floating point value (uz of atom 1)"},
      {"1\n" + props + "\nAr 0 0 0 0 0 0 61\n", 0, "Line 3: slot 61 is outside 1..60 (atom 1)"},
      {"1\n" + props + "\nAr 0 0 0 0 0 0 0\n", 0, "Line 3: slot 0 is outside 1..60 (atom 1)"},
      {"1\n" + props + "\nAr 0 0 0 0 0 0 1.0\n", 0, "Line 3: '1.0' is not a valid slot number (atom 1)"},
      {"2\n" + props + "\nAr 0 0 0 0 0 0 4\nNe 1 0 0 0 0 0 4\n", 0,
       "Line 4: slot 4 is given twice, first on line 3 (atom 2)"},
      {"1\nProperties=species:S:1\nAr\n", 0, "Line 2: Properties 'species:S:1' has no pos column"},
      {"1\nProperties=species:S:1:pos:R:2\nAr 0 0\n", 0,
       "Line 2: Properties 'species:S:1:pos:R:2': pos must be R:3"},
      {"1\nProperties=species:S:1:pos:Q:3\nAr 0 0 0\n", 0,
       "Line 2: Properties 'species:S:1:pos:Q:3': 'Q' is not a column type (S, R, I or L)"},
      {"1\nProperties=species:S:1:pos:R\nAr 0 0 0\n", 0,
       "Line 2: Properties 'species:S:1:pos:R' is not a list of name:type:columns"},
      {"1\nProperties=\"species:S:1:pos:R:3\nAr 0 0 0\n", 0,
       "Line 2: a quote or bracket is not closed in 'Properties=\"species:S:1:pos:R:3'"},
      {"1\ndt=fast\nAr 0 0 0\n", 0, "Line 2: dt 'fast' is not a valid floating point value"},
      {"1\nmode=Spiral\nAr 0 0 0\n", 0, "Line 2: mode 'Spiral' is neither Gravoscope nor Taoscope"},
      {"1\n\n\"Ar 0 0 0\n", 0, "Line 3: a quote is not closed in '\"Ar 0 0 0'"},
      {many, 0, "Line 1: 61 atoms, more than the 60 slots"},
      {"1\n\nAr 0 0 0\n", 1, "There is no frame 1: the file holds 1 frame, counted from 0"},
      {"1\n\nAr 0 0 0\n", -2, "There is no frame -2: the file holds 1 frame, counted from 0"},
      {"", 0, "There is no frame 0: the file holds 0 frames, counted from 0"},
      // A count that disagrees with the atom lines, in the frame asked or before it.
      {"1\n\nAr 0 0 0\nNe 1 1 1\n", 0,
       "Line 4: 'Ne 1 1 1' is not a number of atoms: the frame of line 1 has more atom lines than its count "
       "of 1"},
      {"1\n\nAr 0 0 0\nNe 1 1 1\n1\n\nAr 0 0 0\n", 1,
       "Line 4: 'Ne 1 1 1' is not a number of atoms: the frame of line 1 has more atom lines than its count "
       "of 1"},
      {"2\n\nAr 0 0 0\n1\n\nAr 1 1 1\n", 0,
       "Line 4: an atom line is expected, not '1': the frame of line 1 has fewer atom lines than its count "
       "of 2"},
      {"2\n\nAr 0 0 0\n1\n\nAr 1 1 1\n", -1,
       "Line 4: an atom line is expected, not '1': the frame of line 1 has fewer atom lines than its count "
       "of 2"},
      {"1\nc\nAr 0 0 0\n2\n\nAr 0 0 0\n 1 \n\nAr 1 1 1\n", 1,
       "Line 7: an atom line is expected, not '1': the frame of line 4 has fewer atom lines than its count "
       "of 2"},
      // A file without line ends is refused at the line cap.
      {"1\n\nAr 0 0 0\n" + std::string(MaxXyzLineLength + 1, '0'), 0,
       "Line 4: longer than 1048576 characters; this is no extended XYZ file"},
      {"1\n\nAr 0 0 0 \x01\x02" + std::string(80, 'x') + "\n", 1,
       "There is no frame 1: the file holds 1 frame, counted from 0"},
      {"1\n\nAr 0 0 \x01" + std::string(80, 'x') + "\n", 0,
       "Line 3: '\x01" + std::string(80, 'x') + "' is not a valid floating point value (z of atom 1)"},
  };
  std::mt19937_64 rng(3);
  // Every case starts from a copy of this random state, and a refused text must leave that copy as
  // it was.
  const State before = RandomConfiguration(rng);
  for (const Case& c : cases) {
    State s = before;
    XyzFrameHeader header;
    try {
      ImportXyzFrameFromText(s, c.text, c.frame, header);
      ADD_FAILURE() << "no error for " << testing::PrintToString(c.text);
    } catch (const XyzError& e) {
      std::string want = c.message;
      // Control bytes are shown as '?' and long texts cut after 60 characters.
      if (want.find('\x01') != std::string::npos)
        want = "Line 3: '?" + std::string(59, 'x') + "...' is not a valid floating point value (z of atom 1)";
      EXPECT_EQ(std::string(e.what()), want);
    }
    // Checked after every case, including one that wrongly threw nothing.
    EXPECT_TRUE(SameSlots(s, before)) << c.message;
  }
}

// A byte-order mark, as some editors write it, is no part of the count.
TEST(ExtendedXyz, AByteOrderMarkIsSkipped)
{
  State s = Slots60();
  XyzFrameHeader header;
  // The three bytes EF BB BF are the UTF-8 byte-order mark. They are dropped before the count is
  // read, and the comment line still gives pass=3.
  ImportXyzFrameFromText(s,
                         "\xEF\xBB\xBF"
                         "1\npass=3\nAr 1 2 3\n",
                         0, header);
  EXPECT_TRUE(s.isPresent(1));
  EXPECT_EQ(s.Z[1], 3);
  EXPECT_EQ(header.pass, 3);
  // Only at the very start: later it is text like any other.
  EXPECT_THROW(ImportXyzFrameFromText(s,
                                      "1\n\nAr 1 2 3\n\xEF\xBB\xBF"
                                      "1\n\nAr 0 0 0\n",
                                      1, header),
               XyzError);
}

// Lines longer than the reader's buffer, read from a file in chunks, are
// taken whole up to the cap and refused beyond it.
TEST(ExtendedXyz, LongLinesFromAFile)
{
  test::TempDir dir;
  // 300000 characters span several of the reader's chunks, and the line is still taken whole.
  const std::string comment(300000, 'c');  // several read chunks long
  test::WriteText(dir.file("long.xyz"), "1\n" + comment + "\nAr 1 2 3\n");
  State s = Slots60();
  ImportXyzFrame(s, dir.file("long.xyz"), 0);
  EXPECT_EQ(s.Y[1], 2);
  // NUL bytes with no line end, three times the cap, are refused at the first line once it passes
  // 1048576 characters.
  test::WriteText(dir.file("zeros.xyz"), std::string(3 * MaxXyzLineLength, '\0'));
  EXPECT_THROW_MSG(ImportXyzFrame(s, dir.file("zeros.xyz"), 0), XyzError,
                   "Line 1: longer than 1048576 characters; this is no extended XYZ file");
}

// Random damage to valid files: the reader either takes the text or names
// what is wrong, and never leaves a half-imported state behind.
TEST(ExtendedXyz, DamagedTextsAreReadOrRefusedWhole)
{
  std::mt19937_64 rng(99);
  State source = RandomConfiguration(rng);
  source.A3 = 1;
  // Three frames: a random Taoscope frame with pass 3, an empty Gravoscope frame with pass 4, and
  // a foreign frame with species after pos and with quoted and braced values.
  const std::string valid = XyzFrame(source, {3, 0.5L, true}) + XyzFrame(Slots60(), {4, 0.5L, false}) +
                            "2\nProperties=pos:R:3:species:S:1 x=\"a b\" y={1 2}\n1 2 3 H\n4 5 6 He\n";
  // These are mostly characters that matter to the grammar: whitespace, line ends, quotes,
  // brackets, signs, digits and column types.
  const std::string alphabet = " \t\n\r\"{}[]=:-+.eE0123456789naifSRIL";
  const State before = RandomConfiguration(rng);
  int taken = 0, refused = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text = valid;
    // Each round applies 1 to 4 random edits.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the size, so an insert can land after the last byte. Erase and
      // replace skip that position.
      const std::size_t at = rng() % (text.size() + 1);
      // One character in eight is an arbitrary byte rather than one from the alphabet.
      const char c = rng() % 8 == 0 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0:
          text.insert(at, 1, c);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = c;
          break;
      }
    }
    State s = before;
    XyzFrameHeader header;
    // Frames from -2 to 2 cover counting from the end and frames that do not exist.
    const int frame = static_cast<int>(rng() % 5) - 2;
    try {
      ImportXyzFrameFromText(s, text, frame, header);
      ++taken;
      // A text that is taken must still leave the New and Display copies in step with X and Z.
      for (int i = 1; i <= MaxSlots; ++i)
        ASSERT_TRUE(SameBits(s.XNew[i], s.X[i]) && SameBits(s.DisplayZ[i], s.Z[i]));
    } catch (const XyzError& e) {
      ++refused;
      // Every refusal is either located by line or reports a missing frame.
      ASSERT_TRUE(std::string(e.what()).rfind("Line ", 0) == 0 ||
                  std::string(e.what()).rfind("There is no frame", 0) == 0)
          << e.what();
      // A refused text must leave all slots and parameters as they were.
      ASSERT_TRUE(SameSlots(s, before)) << e.what();
    }
  }
  // Over 1500 rounds both outcomes must occur more than 100 times, so neither path goes untested.
  EXPECT_GT(taken, 100);
  EXPECT_GT(refused, 100);
}

TEST(ExtendedXyz, FileErrors)
{
  test::TempDir dir;
  State s = Slots60();
  // A missing file, a directory opened as a file, an empty name and a missing folder each map to
  // their own InOutError message.
  EXPECT_THROW_MSG(ImportXyzFrame(s, dir.file("missing.xyz"), 0), InOutError, "File not found");
  EXPECT_THROW_MSG(ImportXyzFrame(s, dir.path().string(), 0), InOutError, "File access denied");
  EXPECT_THROW_MSG(XyzTrajectoryWriter w(dir.path().string()), InOutError, "File access denied");
  EXPECT_THROW_MSG(XyzTrajectoryWriter w(""), InOutError, "Invalid filename");
  EXPECT_THROW_MSG(XyzTrajectoryWriter w(dir.file("no/folder.xyz")), InOutError, "File not found");

  // Each frame is on the disk as soon as it is written; a closed writer refuses.
  XyzTrajectoryWriter w(dir.file("t.xyz"));
  Put(s, 1, 0, 0, 0);
  w.write(s, {});
  // Right after one write, with no close, the file already holds exactly that frame.
  EXPECT_EQ(test::ReadText(dir.file("t.xyz")), XyzFrame(s, {}));
  w.close();
  // Writing after close throws InOutError.
  EXPECT_THROW(w.write(s, {}), InOutError);
  // Closing a second time must not throw.
  w.close();
}

}  // namespace
}  // namespace korvaline
