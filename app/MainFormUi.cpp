// Construction of the main window's controls and menus.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainForm.h"
#include "app/NumberFields.h"
#include "app/RecentFiles.h"
#include "app/Widgets.h"
#include "view/gui/ListingModel.h"
#include "view/gui/PictureWidget.h"

namespace korvaline {
namespace {

// Fixed height of the bottom panel. It is also part of the design height in DesignClientSize.
constexpr int PanHeight = 192;
// Width of the control panel, which resizeEvent keeps against the right edge of Pan.
constexpr int Panel1Width = 270;
// Height of the picture area at the design size. The picture itself stretches with the window.
constexpr int PictureDesignHeight = 185;
// Design width of the window in pixels.
constexpr int DesignWidth = 703;

// Window font: Times New Roman, bold, 13 pixels. The serif hint lets Qt pick a serif face where
// that family is absent.
QFont WindowFont()
{
  QFont f(QStringLiteral("Times New Roman"));
  f.setStyleHint(QFont::Serif);
  f.setPixelSize(13);
  f.setBold(true);
  return f;
}

// With no family given, the window font is the base. Either way the size is set in pixels and the
// face is made bold.
QFont BoldFont(int pixels, const QString& family = QString())
{
  QFont f = family.isEmpty() ? WindowFont() : QFont(family);
  f.setPixelSize(pixels);
  f.setBold(true);
  return f;
}

// A default QColor is invalid, so omitting `base` leaves the field's palette untouched.
QLineEdit* MakeEdit(QWidget* parent, const QString& text, QRect geometry, const QColor& base = QColor())
{
  auto* e = new QLineEdit(text, parent);
  e->setGeometry(geometry);
  if (base.isValid()) SetBaseColor(e, base);
  return e;
}

// Only a position is given: adjustSize after the move sizes the label to its text.
QLabel* MakeLabel(QWidget* parent, const QString& text, QPoint at, const QColor& color = QColor())
{
  auto* l = new QLabel(text, parent);
  l->move(at);
  l->adjustSize();
  if (color.isValid()) SetTextColor(l, color);
  return l;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& text, QRect geometry)
{
  auto* c = new QCheckBox(text, parent);
  c->setGeometry(geometry);
  return c;
}

// A check box with white bold text on a coloured ground ("Cool", "Warm").
QCheckBox* MakeColouredCheck(QWidget* parent, const QString& text, QRect geometry, const QColor& ground)
{
  // The ground goes in through a style sheet as a colour name, for example red gives "#ff0000".
  // The text is white and bold at 19 pixels.
  auto* c = MakeCheck(parent, text, geometry);
  c->setFont(BoldFont(19));
  c->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; color: white; padding-left: 3px; }")
                       .arg(ground.name()));
  return c;
}

// Speed buttons never take focus, so clicking one leaves the keyboard focus in the field being
// edited. The font is plain at 16 pixels.
QToolButton* MakeSpeedButton(QWidget* parent, const QString& caption, QRect geometry, const QString& hint)
{
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setGeometry(geometry);
  b->setToolTip(hint);
  b->setAutoRaise(false);
  b->setFocusPolicy(Qt::NoFocus);
  QFont f = b->font();
  f.setPixelSize(16);
  f.setBold(false);
  b->setFont(f);
  return b;
}

// Every action is also added to the window itself, and a null menu means the action exists only
// there. A window-wide shortcut context lets keys reach it from any child.
QAction* MakeAction(QWidget* owner, QMenu* menu, const QString& caption, const QKeySequence& shortcut)
{
  auto* a = new QAction(caption, owner);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  a->setShortcutContext(Qt::WindowShortcut);
  if (menu) menu->addAction(a);
  owner->addAction(a);  // shortcuts answer even where the menu is hidden
  return a;
}

}  // namespace

// Creates the menus and their actions. The order of the calls is the order of the items in each
// menu.
void TMainForm::buildMenus()
{
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  New1 = MakeAction(this, file, QStringLiteral("New"), QKeySequence(Qt::Key_F2));
  Open1 = MakeAction(this, file, QStringLiteral("Open"), QKeySequence(Qt::Key_F3));
  Save1 = MakeAction(this, file, QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
  Saveas1 = MakeAction(this, file, QStringLiteral("Save As ..."), QKeySequence());
  file->addSeparator();
  ImportXyz1 = MakeAction(this, file, QString::fromUtf8("Import XYZ\u2026"), QKeySequence());
  RecordTrajectory1 = MakeAction(this, file, QString::fromUtf8("Record Trajectory\u2026"), QKeySequence());
  RecordTrajectory1->setCheckable(true);
  file->addSeparator();
  // The recent-file entries sit between their own separators. Picking one opens that configuration
  // through openConfiguration.
  m_recentFiles = new RecentFiles(file, [this](const QString& name) { openConfiguration(name); }, this);
  file->addSeparator();
  Exit1 = MakeAction(this, file, QStringLiteral("Exit"), QKeySequence(Qt::ALT | Qt::Key_X));

  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  // A submenu rather than an action, so enterRunningLook can disable both image choices at once.
  Images = view->addMenu(QStringLiteral("Show Images"));
  Daons1 = MakeAction(this, Images, QStringLiteral("Taons"), QKeySequence(Qt::Key_F5));
  Spiral1 = MakeAction(this, Images, QStringLiteral("Spiral"), QKeySequence());
  ShowSpin = MakeAction(this, view, QStringLiteral("ShowSpin"), QKeySequence(Qt::Key_F6));
  ShowSpin->setCheckable(true);
  ShowNumbersOfPoints = MakeAction(this, view, QStringLiteral("Show Numbers of Points"), QKeySequence(Qt::Key_F7));
  ShowNumbersOfPoints->setCheckable(true);
  MoveToCenter = MakeAction(this, view, QStringLiteral("Move to center"), QKeySequence(Qt::Key_F8));
  view->addSeparator();
  EnergyPlot1 = MakeAction(this, view, QStringLiteral("Energy Plot"), QKeySequence());

  // "Manager" is never shown; its items answer their shortcuts all the same.
  Manager = new QMenu(QStringLiteral("Manager"), this);
  // Ctrl with an arrow key; these actions reach the user only through their shortcuts, since their
  // menu is never added to the bar.
  Left1 = MakeAction(this, Manager, QStringLiteral("Left"), QKeySequence(Qt::CTRL | Qt::Key_Left));
  Right1 = MakeAction(this, Manager, QStringLiteral("Right"), QKeySequence(Qt::CTRL | Qt::Key_Right));
  Up1 = MakeAction(this, Manager, QStringLiteral("Up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
  Down1 = MakeAction(this, Manager, QStringLiteral("Down"), QKeySequence(Qt::CTRL | Qt::Key_Down));

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  // The three help languages share F1, told apart by no modifier, Ctrl and Shift.
  Help1 = MakeAction(this, help, QStringLiteral("English Help"), QKeySequence(Qt::Key_F1));
  RusHelp = MakeAction(this, help, QStringLiteral("Russian Help"), QKeySequence(Qt::CTRL | Qt::Key_F1));
  PolHelp = MakeAction(this, help, QStringLiteral("Poland Help"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
  About1 = MakeAction(this, help, QStringLiteral("About"), QKeySequence());

  // The Go button is the window's default button while idle (Enter) and its
  // cancel button while running (Esc).
  GoDefault = MakeAction(this, nullptr, QStringLiteral("Go"), QKeySequence());
  // Both the main Return key and the keypad Enter key count as the default button.
  GoDefault->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  GoCancel = MakeAction(this, nullptr, QStringLiteral("Stop"), QKeySequence(Qt::Key_Escape));
  // Starts disabled because the window opens idle. enterRunningLook and enterIdleLook swap which
  // of GoDefault and GoCancel is enabled.
  GoCancel->setEnabled(false);
}

// Stacks the picture over the fixed-height panel. The picture's stretch of 1 against the panel's 0
// sends every change in window height to the picture.
void TMainForm::buildPanel()
{
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  Picture = new PictureWidget(central);
  // The picture may shrink to 100×40, which bounds how small the window can get.
  Picture->setMinimumSize(100, 40);
  column->addWidget(Picture, 1);

  Pan = new QWidget(central);
  // PanHeight is fixed here, and resizeEvent reads Pan's height back when it sizes Panel1.
  Pan->setFixedHeight(PanHeight);
  Pan->setAutoFillBackground(true);
  column->addWidget(Pan, 0);
  setCentralWidget(central);

  // The tabs keep fixed coordinates at the left of Pan. Only Panel1 follows the window's width.
  PageControl = new QTabWidget(Pan);
  PageControl->setGeometry(2, 8, 420, 161);
  // The table is created without a parent. addTab reparents it into the tab widget.
  DaonsTable = new QTableView();
  // The listing model is owned by the table it feeds.
  Listing = new ListingModel(DaonsTable);
  DaonsTable->setModel(Listing);
  // The listing is display only: no editing and no selection.
  DaonsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DaonsTable->setSelectionMode(QAbstractItemView::NoSelection);
  // Rows are a fixed 18 pixels and columns start at 100 pixels wide.
  DaonsTable->verticalHeader()->setDefaultSectionSize(18);
  DaonsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  DaonsTable->horizontalHeader()->setDefaultSectionSize(100);
  DaonsTable->horizontalHeader()->setFixedHeight(18);
  DaonsTable->setWordWrap(false);
  // The grid uses the window font without bold.
  QFont gridFont = font();
  gridFont.setBold(false);
  DaonsTable->setFont(gridFont);
  PageControl->addTab(DaonsTable, QStringLiteral("Listing"));
  Comment = new QPlainTextEdit(QStringLiteral("No Comment"));
  PageControl->addTab(Comment, QStringLiteral("Commentary"));

  // The file-name field is read-only and takes focus only on a click, so it can be selected and
  // copied but is never reached by Tab.
  FName = new QLineEdit(QStringLiteral("File Name"), Pan);
  FName->setGeometry(0, 169, 425, 21);
  FName->setReadOnly(true);
  FName->setFocusPolicy(Qt::ClickFocus);
  SetBaseColor(FName, QColor(192, 192, 192));
  SetTextColor(FName, Qt::blue);
  FName->setFont(BoldFont(13));

  // The two mode buttons sit side by side on the tab row, right of the tabs.
  Gravoscope = new QRadioButton(QStringLiteral("Gravoscope"), Pan);
  // The two radio buttons share the parent Pan, so they exclude each other. runOnePass reads
  // Taoscope to choose the mode.
  Taoscope = new QRadioButton(QStringLiteral("Taoscope"), Pan);
  for (QRadioButton* r : {Gravoscope, Taoscope}) {
    r->setFont(BoldFont(16));
    SetTextColor(r, Qt::blue);
  }
  Gravoscope->setGeometry(170, 6, 122, 22);
  Taoscope->setGeometry(298, 6, 110, 22);
  // The window starts in Gravoscope mode.
  Gravoscope->setChecked(true);

  // Panel1 gets no geometry here; resizeEvent places it against Pan's right edge.
  Panel1 = new QFrame(Pan);
  Panel1->setFrameShape(QFrame::StyledPanel);
  // buildControlPanel fills Panel1, so Panel1 must exist before this call.
  buildControlPanel();
}

// Fills Panel1 with the run controls. Most widgets get fixed coordinates inside the panel, and the
// members created here are the ones runOnePass and the look switches use.
void TMainForm::buildControlPanel()
{
  QWidget* p = Panel1;
  // Colours used by the edit grounds, the lamps, the check boxes and the labels.
  const QColor navy(0, 0, 128), maroon(128, 0, 0), lime(0, 255, 0), aqua(0, 255, 255), fuchsia(255, 0, 255),
      yellow(255, 255, 0);

  // Parameter sets that no computation reads; kept (hidden) so that they are
  // loaded, saved and shown like the others.
  EditA1 = MakeEdit(p, QStringLiteral("1"), {208, 0, 49, 22}, aqua);
  // The hidden fields may share one spot, because none of them is ever shown.
  EditB1 = MakeEdit(p, QStringLiteral("1"), {208, 0, 49, 22}, aqua);
  EditA2 = MakeEdit(p, QStringLiteral("1"), {216, 0, 49, 22}, fuchsia);
  EditB2 = MakeEdit(p, QStringLiteral("0.3"), {216, 0, 49, 22}, fuchsia);
  EditC2 = MakeEdit(p, QStringLiteral("0.671"), {216, 0, 49, 22}, fuchsia);
  EditD2 = MakeEdit(p, QStringLiteral("1.2"), {216, 0, 49, 22}, fuchsia);
  Edit1 = MakeEdit(p, QStringLiteral(" 0-:-20"), {216, 0, 49, 22}, yellow);
  Edit2 = MakeEdit(p, QStringLiteral("21-:-40"), {216, 0, 49, 22}, fuchsia);
  Edit3 = MakeEdit(p, QStringLiteral("41-:-60"), {216, 0, 49, 22}, aqua);
  Edit5 = MakeEdit(p, QString(), {0, 0, 129, 22});
  CheckBox1 = MakeCheck(p, QStringLiteral("PE - out"), {208, 0, 60, 17});
  CheckBox2 = MakeCheck(p, QStringLiteral("PES1-out"), {208, 0, 60, 17});
  CheckBox3 = MakeCheck(p, QStringLiteral("PES2-out"), {208, 0, 60, 17});
  // These captions are not kept in members: each is created and hidden at once.
  for (const char* text : {"A1", "B1", "for PE", "for PES1", "A2", "B2", "PES2", "C2", "D2"})
    MakeLabel(p, QString::fromLatin1(text), {200, 0})->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{EditA1, EditB1, EditA2, EditB2, EditC2, EditD2, Edit1, Edit2,
                                                     Edit3, Edit5, CheckBox1, CheckBox2, CheckBox3})
    w->hide();

  // Construction, Cool, Warm and Taoscope are the four switches runOnePass reads on each pass.
  Construction = MakeCheck(p, QStringLiteral("Construction"), {4, 1, 136, 24});
  Diagonal = MakeCheck(p, QStringLiteral("Diagonal"), {150, 1, 116, 24});
  // setAutoFillBackground is needed for the black Window colour to be painted behind the lime
  // text.
  for (QCheckBox* c : {Construction, Diagonal}) {
    c->setFont(BoldFont(16));
    c->setAutoFillBackground(true);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0));
    pal.setColor(QPalette::WindowText, lime);
    c->setPalette(pal);
  }

  DtLabel = MakeLabel(p, QStringLiteral("dt ="), {4, 30});
  EditDT = MakeEdit(p, QStringLiteral("0"), {34, 27, 110, 22});
  // Of the fields built here, only EditDT gets the number key filter.
  InstallNumberKeyFilter(EditDT);

  Label3 = MakeLabel(p, QStringLiteral("A="), {150, 31});
  EditA3 = MakeEdit(p, QStringLiteral("1"), {167, 27, 42, 22}, aqua);
  Label10 = MakeLabel(p, QStringLiteral("B="), {211, 31});
  EditB3 = MakeEdit(p, QStringLiteral("0.3"), {227, 27, 39, 22}, aqua);
  Label11 = MakeLabel(p, QStringLiteral("C="), {150, 55});
  EditC3 = MakeEdit(p, QStringLiteral("0.671"), {167, 51, 42, 22}, aqua);
  Label13 = MakeLabel(p, QStringLiteral("D="), {211, 55});
  EditD3 = MakeEdit(p, QStringLiteral("1.2"), {227, 51, 39, 22}, aqua);
  // The four visible parameter fields are narrow: a plain face fits 15 digits
  // better than the window's bold one.
  for (QLineEdit* e : {EditA3, EditB3, EditC3, EditD3}) {
    // A plain 12-pixel face with zero text margins leaves the most room for digits in fields only
    // 39–42 pixels wide.
    QFont plain = e->font();
    plain.setBold(false);
    plain.setPixelSize(12);
    e->setFont(plain);
    e->setTextMargins(0, 0, 0, 0);
  }

  // The "0" button zeroes velocities while idle. enterRunningLook resets its caption, and
  // Null00Click changes it to "Yes Null".
  Null00 = new QToolButton(p);
  Null00->setText(QStringLiteral("0"));
  Null00->setToolTip(QStringLiteral("Make null of velocity"));
  Null00->setGeometry(4, 52, 33, 33);
  Null00->setFont(BoldFont(16));
  Null00->setFocusPolicy(Qt::NoFocus);

  ShowList = MakeCheck(p, QStringLiteral("Show Listing"), {40, 56, 108, 24});
  ShowList->setFont(BoldFont(12));

  Label1 = MakeLabel(p, QStringLiteral("Time:"), {4, 90}, navy);
  // A DoubleClickLabel, whose double clicks are delivered through its onDoubleClick callback.
  LTime = new DoubleClickLabel(QStringLiteral("0"), p);
  LTime->setGeometry(44, 90, 100, 16);
  LTime->setToolTip(QStringLiteral("Double-click: count the passes here while running"));

  TrackBar = new QSlider(Qt::Horizontal, p);
  TrackBar->setGeometry(148, 80, 118, 33);
  // Eleven positions from 0 to 10, one per tick and per page step, starting in the middle at 5.
  TrackBar->setRange(0, 10);
  TrackBar->setPageStep(1);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  TrackBar->setTickInterval(1);
  TrackBar->setValue(5);
  TrackBar->setToolTip(QStringLiteral("Amplitude"));

  // The nine speed buttons: zoom, turn about x, y, z, and stop the spin.
  // Their captions are arrows pointing the way each button turns or zooms.
  DaoBack = MakeSpeedButton(p, QString::fromUtf8("\U0001F87D"), {2, 115, 33, 22}, QStringLiteral("Zoom out"));
  // The x and y turns come in pairs, backward and forward, and z turns left and right. Every
  // button is made by MakeSpeedButton, so all share one font.
  DaoTeta = MakeSpeedButton(p, QString::fromUtf8("\u21E7"), {36, 115, 23, 22}, QStringLiteral("Turn about the x axis (back)"));
  DaoPsi = MakeSpeedButton(p, QString::fromUtf8("\u2B00"), {60, 115, 23, 22}, QStringLiteral("Turn about the y axis (back)"));
  DaoPhi = MakeSpeedButton(p, QString::fromUtf8("\u21E6"), {12, 139, 23, 22}, QStringLiteral("Turn about the z axis (left)"));
  // The stop-spin button has no caption, only its tooltip.
  DaoStop = MakeSpeedButton(p, QString(), {36, 139, 23, 22}, QStringLiteral("Stop the spin"));
  DaoPhi1 = MakeSpeedButton(p, QString::fromUtf8("\u21E8"), {60, 139, 23, 22}, QStringLiteral("Turn about the z axis (right)"));
  DaoForvard = MakeSpeedButton(p, QString::fromUtf8("\U0001F87F"), {2, 163, 33, 22}, QStringLiteral("Zoom in"));
  DaoTeta1 = MakeSpeedButton(p, QString::fromUtf8("\u21E9"), {36, 163, 23, 22}, QStringLiteral("Turn about the x axis (forward)"));
  DaoPsi1 = MakeSpeedButton(p, QString::fromUtf8("\u2B03"), {60, 163, 23, 22}, QStringLiteral("Turn about the y axis (forward)"));
  // Fall back to an arrow of the same direction where the font lacks a glyph.
  const QFontMetrics metrics(DaoBack->font());
  // The glyph check uses DaoBack's font for all four buttons. That holds because MakeSpeedButton
  // gives each button the same 16-pixel font. Each missing arrow is replaced on its own.
  if (!metrics.inFontUcs4(0x1F87D)) DaoBack->setText(QString::fromUtf8("\u2197"));
  if (!metrics.inFontUcs4(0x1F87F)) DaoForvard->setText(QString::fromUtf8("\u2199"));
  if (!metrics.inFontUcs4(0x2B00)) DaoPsi->setText(QString::fromUtf8("\u2197"));
  if (!metrics.inFontUcs4(0x2B03)) DaoPsi1->setText(QString::fromUtf8("\u2199"));

  // The lime lamp starts bright and the red one dark, as in the idle look. enterRunningLook swaps
  // the brightness.
  ShapeLime = new CircleShape(lime, p);
  ShapeLime->setGeometry(94, 120, 27, 27);
  ShapeRed = new CircleShape(maroon, p);
  ShapeRed->setGeometry(128, 120, 25, 25);

  // Go starts disabled, and nothing in this file enables it.
  Go = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Go"), p);
  Go->setGeometry(88, 152, 92, 33);
  Go->setFont(BoldFont(21));
  Go->setEnabled(false);

  // Red ground for Warm and blue for Cool. Both are read by runOnePass on each pass.
  Warm = MakeColouredCheck(p, QStringLiteral("Warm"), {184, 130, 81, 25}, QColor(255, 0, 0));
  Cool = MakeColouredCheck(p, QStringLiteral("Cool"), {184, 158, 81, 25}, QColor(0, 0, 255));
}

// Chains the listed widgets into one tab order. Hidden ones are included, but Qt skips them
// because hidden widgets cannot take focus.
void TMainForm::setTabOrder()
{
  const QList<QWidget*> order = {TrackBar, Go,     ShowList, EditDT, CheckBox1, CheckBox2, Cool,   EditA1, EditB1,
                                 EditA2,   EditB2, Edit1,    Edit2,  CheckBox3, EditA3,    EditB3, EditC3, Edit3,
                                 EditC2,   EditD3, EditD2,   Warm,   Edit5,     Diagonal,  Construction};
  // Each widget is linked to the next one: the 25 entries give 24 calls, and the last one links to
  // nothing.
  for (int i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
  // The base class handles the event first, so Pan already has its new size when it is read below.
  QMainWindow::resizeEvent(event);
  // Pins the control panel to the right edge of Pan. With Pan 703 wide and 192 high, the panel
  // sits at x = 433, y = 1, at 270×190.
  Panel1->setGeometry(Pan->width() - Panel1Width, 1, Panel1Width, Pan->height() - 2);
  // FormResize runs after Panel1 is placed, so it sees the new layout.
  FormResize();
}

// The design size: 703 pixels wide with a picture area 185 pixels high.
QSize DesignClientSize(const TMainForm& form)
{
  // The height adds the menu bar's hint to the picture and panel heights. With a 21-pixel bar that
  // is 185 + 192 + 21 = 398.
  return {DesignWidth, PictureDesignHeight + PanHeight + form.menuBar()->sizeHint().height()};
}

}  // namespace korvaline
