#include "session/History.h"

#include <cstring>
#include <type_traits>

#include "core/ConfigurationNumbers.h"

namespace korvaline {

namespace {

// A real is 10 bytes of the x87 format followed by padding that no code
// writes on purpose: only the 10 bytes tell two values apart.
constexpr std::size_t RealBytes = 10;

bool SameReal(const Extended& a, const Extended& b)
{
  return std::memcmp(&a, &b, RealBytes) == 0;
}

bool SameReals(const ExtSlots& a, const ExtSlots& b)
{
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameReal(a[i], b[i])) return false;
  return true;
}

constexpr ExtSlots Configuration::*SlotValues[] = {
    &Configuration::X,        &Configuration::Y,        &Configuration::Z,        &Configuration::UX,
    &Configuration::UY,       &Configuration::UZ,       &Configuration::XNew,     &Configuration::YNew,
    &Configuration::ZNew,     &Configuration::UXNew,    &Configuration::UYNew,    &Configuration::UZNew,
    &Configuration::DisplayX, &Configuration::DisplayY, &Configuration::DisplayZ,
};

// Copied as bytes, so that a pattern that is no number (read from a file)
// comes back as it was rather than through the processor's registers.
static_assert(std::is_trivially_copyable_v<Configuration>);

}  // namespace

ShownConfiguration TakeShownConfiguration(const State& s)
{
  ShownConfiguration shown;
  std::memcpy(&shown.configuration, static_cast<const Configuration*>(&s), sizeof(Configuration));
  shown.passCount = s.passCount;
  shown.figureView = s.FigureView;
  shown.figureNo = s.FigureNo;
  return shown;
}

void RestoreShownConfiguration(State& s, const ShownConfiguration& shown)
{
  std::memcpy(static_cast<Configuration*>(&s), &shown.configuration, sizeof(Configuration));
  s.passCount = shown.passCount;
  s.FigureView = shown.figureView;
  s.FigureNo = shown.figureNo;
}

bool SameBits(const ShownConfiguration& a, const ShownConfiguration& b)
{
  const Configuration& x = a.configuration;
  const Configuration& y = b.configuration;
  if (a.passCount != b.passCount || a.figureView != b.figureView || a.figureNo != b.figureNo) return false;
  if (x.Present != y.Present || x.usedSlotCount != y.usedSlotCount) return false;
  for (const ConfigurationNumber& number : ConfigurationNumbers)
    if (!SameReal(x.*number.member, y.*number.member)) return false;
  for (const auto values : SlotValues)
    if (!SameReals(x.*values, y.*values)) return false;
  return true;
}

std::string RunStepName(std::int64_t passes)
{
  return "Run (" + std::to_string(passes) + (passes == 1 ? " pass)" : " passes)");
}

History::History(std::size_t limit) : m_limit(limit < 1 ? 1 : limit) {}

void History::restart(const State& s)
{
  m_states.assign(1, TakeShownConfiguration(s));
  m_names.clear();
  m_current = 0;
  m_saved = 0;
}

bool History::record(const std::string& name, const ShownConfiguration& before, const State& s)
{
  ShownConfiguration after = TakeShownConfiguration(s);
  if (SameBits(before, after)) return false;
  if (m_states.empty()) {
    // Nothing was ever saved or opened: the configuration is untitled.
    m_states.push_back(before);
    m_current = 0;
    m_saved.reset();
  }
  m_states.resize(m_current + 1);
  m_names.resize(m_current);
  if (m_saved && *m_saved > m_current) m_saved.reset();
  m_states.back() = before;
  m_states.push_back(std::move(after));
  m_names.push_back(name);
  ++m_current;
  while (m_names.size() > m_limit) {
    m_states.pop_front();
    m_names.pop_front();
    --m_current;
    if (m_saved) m_saved = *m_saved == 0 ? std::nullopt : std::optional<std::size_t>(*m_saved - 1);
  }
  return true;
}

std::string History::undoText() const
{
  return canUndo() ? "Undo " + m_names[m_current - 1] : "Undo";
}

std::string History::redoText() const
{
  return canRedo() ? "Redo " + m_names[m_current] : "Redo";
}

Shown History::undo(State& s)
{
  if (!canUndo()) return {};
  --m_current;
  return showStep(s);
}

Shown History::redo(State& s)
{
  if (!canRedo()) return {};
  ++m_current;
  return showStep(s);
}

Shown History::showStep(State& s)
{
  RestoreShownConfiguration(s, m_states[m_current]);
  Shown out;
  out.picture = out.listing = out.parameterFields = true;
  // As after Spiral or Taons: Go and "0" belong to a configuration, not to
  // the figure.
  out.configurationControls(!s.FigureView);
  out.configurationReplaced = true;
  return out;
}

}  // namespace korvaline
