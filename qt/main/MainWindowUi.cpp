// Construction of the main window's controls and menus.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "qt/main/ListingModel.h"
#include "qt/main/MainWindow.h"
#include "qt/main/PictureWidget.h"
#include "qt/main/RecentFiles.h"
#include "qt/shared/Guarded.h"
#include "qt/shared/NumberCellDelegate.h"
#include "qt/shared/WidgetColors.h"
#include "qt/shared/WidgetHelpers.h"
#include "qt/shared/Widgets.h"
#include "qt/shared/WindowFont.h"

namespace korvaline {
namespace {

// Every design offset in the panel is measured against this height. The panel's minimum height is
// set to it, so it never shrinks below it, and layOutBottomPanel grows the tabs and moves the
// file-name field by however far the panel exceeds it.
constexpr int PanHeight = 192;  // the bottom panel
// The tabs sit at y = 8 with this height, so they end at 169, which is exactly FileNameDesignTop:
// the file-name field starts where the tabs stop. With the panel 250 high, both move by 58: the
// tabs become 219 high and the field's top 227.
constexpr int TabsDesignHeight = 161;
constexpr int FileNameDesignTop = 169;
// The control panel keeps this width and is pinned to the panel's right edge. At DesignWidth it
// starts at x = 433, just right of the 420-wide tabs and the 425-wide file-name field.
constexpr int ControlPanelWidth = 270;
// The picture's share when layOutAtDesignSize sets the splitter. Together with PanHeight it gives
// 377 pixels of client area below the menu bar.
constexpr int PictureDesignHeight = 185;
constexpr int DesignWidth = 703;

// The size is set in pixels, not points, so text keeps to the pixel geometry the controls are
// placed at. An empty family means the window's font; any other names a font outright.
QFont BoldFont(int pixels, const QString& family = QString())
{
  QFont f = family.isEmpty() ? WindowFont() : QFont(family);
  f.setPixelSize(pixels);
  f.setBold(true);
  return f;
}

// Placed by absolute geometry on its parent, with no layout. The name goes through Named along
// with the box.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
  auto* c = Named(new QCheckBox(text, parent), name);
  c->setGeometry(geometry);
  return c;
}

// A check box with white bold text on a coloured ground ("Cool", "Warm").
QCheckBox* MakeColouredCheck(QWidget* parent, const char* name, const QString& text, QRect geometry,
                             const QColor& ground)
{
  // The stylesheet's %1 takes the ground colour's name, so the box and its hollow indicator share
  // the same ground.
  auto* c = MakeCheck(parent, name, text, geometry);
  c->setFont(BoldFont(19));
  // The style's own square would vanish on the strong ground: a white one,
  // hollow when unticked, filled when ticked.
  c->setStyleSheet(
      QStringLiteral(
          "QCheckBox { background-color: %1; color: white; padding-left: 3px; }"
          "QCheckBox::indicator { width: 12px; height: 12px; border: 2px solid white; background: %1; }"
          "QCheckBox::indicator:checked { background: white; }")
          .arg(ground.name()));
  return c;
}

// NoFocus keeps a click on these buttons from taking focus from the slider or a field. The font
// starts from the button's own, set to 16 pixels and not bold, unlike the other captions.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                             const QString& hint)
{
  auto* b = Named(new QToolButton(parent), name);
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

// The menu bar's style: the application's, except that the titles'
// mnemonics are underlined only while Alt is held. The styles of Linux
// underline them at all times, and the design's titles show no underline.
class AltUnderlineStyle : public QProxyStyle {
 public:
  // The base is a fresh instance of the application's current style, made by name, and the proxy
  // owns it. Parenting the proxy to the window ties its life and its event filter to the window.
  explicit AltUnderlineStyle(QMenuBar* bar, QObject* parent)
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_bar(bar)
  {
    setParent(parent);
    // The factory names the style after its key; no control of the window.
    baseStyle()->setObjectName(QString());
    // Installed on the application, so it sees key events meant for any widget, not just those to
    // the menu bar.
    qApp->installEventFilter(this);
  }

  // Only the shortcut-underline hint is overridden; every other hint comes from the base style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override
  {
    if (hint == SH_UnderlineShortcut) return m_altHeld ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

 protected:
  // Works out whether Alt is down from each key event. The Alt key itself sets the flag on press
  // and clears it on release. Any other key reads the Alt modifier, so Alt+F keeps the flag true.
  // A deactivation clears it.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    bool held = m_altHeld;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Alt)
        held = event->type() == QEvent::KeyPress;
      else
        held = key->modifiers().testFlag(Qt::AltModifier);
    } else if (event->type() == QEvent::ApplicationDeactivate || event->type() == QEvent::WindowDeactivate) {
      held = false;  // Alt+Tab: the release goes to another window
    }
    // Repaints the menu bar only when the flag flips, not on every key event in the application.
    if (held != m_altHeld) {
      m_altHeld = held;
      m_bar->update();
    }
    // The event is passed on to the proxy's own filter rather than consumed here.
    return QProxyStyle::eventFilter(watched, event);
  }

 private:
  // Not owned; only asked to repaint when the underline state changes.
  QMenuBar* m_bar;
  bool m_altHeld = false;
};

}  // namespace

// Menus appear in the bar in the order they are added. Each action gets an object name and a
// shortcut here; its handler is connected elsewhere.
void MainWindow::buildMenus()
{
  // The titles' mnemonics (Alt+F, Alt+E, Alt+V, Alt+H) are underlined only
  // while Alt is held: the captions read as designed.
  menuBar()->setStyle(new AltUnderlineStyle(menuBar(), this));
  QMenu* file = Named(menuBar()->addMenu(QStringLiteral("&File")), "FileMenu");
  m_newAction = MakeAction(this, file, "New1", QStringLiteral("New"), QKeySequence(Qt::Key_F2));
  m_openAction = MakeAction(this, file, "Open1", QStringLiteral("Open"), QKeySequence(Qt::Key_F3));
  m_saveAction = MakeAction(this, file, "Save1", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
  m_saveAsAction = MakeAction(this, file, "Saveas1", QStringLiteral("Save As ..."), QKeySequence());
  file->addSeparator();
  m_importXyzAction = MakeAction(this, file, "ImportXyz1", QString::fromUtf8("Import XYZ\u2026"),
                                 QKeySequence(Qt::CTRL | Qt::Key_I));
  m_recordTrajectoryAction = MakeAction(this, file, "RecordTrajectory1",
                                        QString::fromUtf8("Record Trajectory\u2026"), QKeySequence());
  // toggleTrajectoryRecording sets this check itself after every click. It is true only once a
  // file is being written.
  m_recordTrajectoryAction->setCheckable(true);
  m_savePictureAction =
      MakeAction(this, file, "SavePicture1", QString::fromUtf8("Save Picture\u2026"), QKeySequence());
  m_openMinimaAction =
      MakeAction(this, file, "OpenMinima1", QString::fromUtf8("Open Minima\u2026"), QKeySequence());
  QMenu* codePages = Named(file->addMenu(QStringLiteral("Commentary Code Page")), "CommentaryCodePage");
  // A new QActionGroup is exclusive, so at most one of the three code pages is checked at a time.
  auto* codePageGroup = new QActionGroup(codePages);
  for (const auto& [page, name, caption] :
       {std::tuple{LegacyCodePage::Windows1250, "CodePage1250", "Windows-1250 (Central European)"},
        std::tuple{LegacyCodePage::Windows1251, "CodePage1251", "Windows-1251 (Cyrillic)"},
        std::tuple{LegacyCodePage::Windows1252, "CodePage1252", "Windows-1252 (Western)"}}) {
    QAction* item = MakeAction(this, codePages, name, QString::fromLatin1(caption), QKeySequence());
    item->setCheckable(true);
    codePageGroup->addAction(item);
    // Each item is kept paired with its code page, so the page can be found from the checked item
    // and the item from a page.
    m_codePageActions.emplace_back(page, item);
  }
  file->addSeparator();
  // The recent entries sit between the two separators, and each opens through
  // openConfigurationFile, as the minima window's entries do.
  m_recentFiles = new RecentFiles(
      file, [this](const std::string& name) { openConfigurationFile(name); }, this);
  file->addSeparator();
  m_exitAction = MakeAction(this, file, "Exit1", QStringLiteral("Exit"), QKeySequence(Qt::ALT | Qt::Key_X));

  m_editMenu = Named(menuBar()->addMenu(QStringLiteral("&Edit")), "EditMenu");
  m_undoAction =
      MakeAction(this, m_editMenu, "Undo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  m_redoAction = MakeAction(this, m_editMenu, "Redo1", QStringLiteral("&Redo"), QKeySequence());
  // Two shortcuts for Redo, so both common key combinations work.
  m_redoAction->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  // No style on Linux gives the menu bar F10; here it opens the first menu.
  m_menuKeyAction =
      MakeAction(this, nullptr, "MenuBarKey", QStringLiteral("Menu Bar"), QKeySequence(Qt::Key_F10));

  QMenu* view = Named(menuBar()->addMenu(QStringLiteral("&View")), "ViewMenu");
  // enterRunningLook disables this submenu, Taons, Spiral and Relax while a run or relaxation is
  // going; enterIdleLook enables them again.
  m_showImagesMenu = Named(view->addMenu(QStringLiteral("Show Images")), "Images");
  m_taonsAction =
      MakeAction(this, m_showImagesMenu, "Daons1", QStringLiteral("Taons"), QKeySequence(Qt::Key_F5));
  m_spiralAction = MakeAction(this, m_showImagesMenu, "Spiral1", QStringLiteral("Spiral"), QKeySequence());
  m_spinAction = MakeAction(this, view, "ShowSpin", QStringLiteral("ShowSpin"), QKeySequence(Qt::Key_F6));
  // Checkable items keep their state in the action itself.
  m_spinAction->setCheckable(true);
  m_numbersAction = MakeAction(this, view, "ShowNumbersOfPoints", QStringLiteral("Show Numbers of Points"),
                               QKeySequence(Qt::Key_F7));
  m_numbersAction->setCheckable(true);
  m_moveToCenterAction =
      MakeAction(this, view, "MoveToCenter", QStringLiteral("Move to center"), QKeySequence(Qt::Key_F8));
  view->addSeparator();
  m_energyPlotAction = MakeAction(this, view, "EnergyPlot1", QStringLiteral("Energy Plot"), QKeySequence());
  m_viewWindowAction =
      MakeAction(this, view, "View3D1", QStringLiteral("3-D View"), QKeySequence(Qt::Key_F9));
  m_relaxAction =
      MakeAction(this, view, "Relax1", QStringLiteral("Relax"), QKeySequence(Qt::CTRL | Qt::Key_R));

  // "Manager" is never shown; its items answer their shortcuts all the same.
  m_panMenu = Named(new QMenu(QStringLiteral("Manager"), this), "Manager");
  // These four pan actions live in the hidden menu, so they are reached only by their Ctrl+arrow
  // shortcuts.
  m_panLeftAction =
      MakeAction(this, m_panMenu, "Left1", QStringLiteral("Left"), QKeySequence(Qt::CTRL | Qt::Key_Left));
  m_panRightAction =
      MakeAction(this, m_panMenu, "Right1", QStringLiteral("Right"), QKeySequence(Qt::CTRL | Qt::Key_Right));
  m_panUpAction =
      MakeAction(this, m_panMenu, "Up1", QStringLiteral("Up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
  m_panDownAction =
      MakeAction(this, m_panMenu, "Down1", QStringLiteral("Down"), QKeySequence(Qt::CTRL | Qt::Key_Down));

  QMenu* help = Named(menuBar()->addMenu(QStringLiteral("&Help")), "HelpMenu");
  m_englishHelpAction =
      MakeAction(this, help, "Help1", QStringLiteral("English Help"), QKeySequence(Qt::Key_F1));
  m_russianHelpAction =
      MakeAction(this, help, "RusHelp", QStringLiteral("Russian Help"), QKeySequence(Qt::CTRL | Qt::Key_F1));
  m_polishHelpAction =
      MakeAction(this, help, "PolHelp", QStringLiteral("Poland Help"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
  m_aboutAction = MakeAction(this, help, "About1", QStringLiteral("About"), QKeySequence());

  // The Go button is the window's default button while idle (Enter) and its
  // cancel button while running (Esc).
  m_goKeyAction = MakeAction(this, nullptr, "GoDefault", QStringLiteral("Go"), QKeySequence());
  // Both Return and the keypad's Enter start a run.
  m_goKeyAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  m_stopKeyAction =
      MakeAction(this, nullptr, "GoCancel", QStringLiteral("Stop"), QKeySequence(Qt::Key_Escape));
  // Off at first. enterRunningLook and enterIdleLook swap this action and the Go action, so Enter
  // and Esc are never both live at once.
  m_stopKeyAction->setEnabled(false);
}

// The splitter holds the picture above and the bottom panel below. The panel's children use fixed
// design geometry, which layOutBottomPanel adjusts as the panel grows.
void MainWindow::buildPanel()
{
  // The splitter's handle takes no pixel of its own: at the design size the
  // picture and the panel meet as designed, and the handle grabs a few
  // pixels of each to be dragged by. A larger window gives both more room.
  m_splitter = Named(new QSplitter(Qt::Vertical, this), "PanSplitter");
  m_splitter->setHandleWidth(0);
  // Neither part can be dragged shut. The panel also keeps PanHeight as its minimum.
  m_splitter->setChildrenCollapsible(false);

  m_picture = Named(new PictureWidget(m_splitter), "Picture");
  m_picture->setMinimumSize(100, 40);
  m_splitter->addWidget(m_picture);

  m_bottomPanel = Named(new QWidget(m_splitter), "Pan");
  m_bottomPanel->setMinimumHeight(PanHeight);
  m_bottomPanel->setAutoFillBackground(true);
  m_splitter->addWidget(m_bottomPanel);
  // Equal stretch factors share any extra height evenly: a window 100 pixels taller gives each
  // part about 50.
  m_splitter->setStretchFactor(0, 1);
  m_splitter->setStretchFactor(1, 1);
  setCentralWidget(m_splitter);
  // The panel lays itself out whenever the window or the splitter changes
  // its size.
  m_bottomPanel->installEventFilter(this);

  m_tabs = Named(new QTabWidget(m_bottomPanel), "PageControl");
  m_tabs->setGeometry(2, 8, 420, TabsDesignHeight);
  // Created without a parent; addTab reparents it into the tabs. The model is parented to the
  // table and goes with it.
  m_listingTable = Named(new QTableView(), "DaonsTable");
  m_listing = new ListingModel(m_listingTable);
  m_listingTable->setModel(m_listing);
  m_listingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_listingTable->setSelectionMode(QAbstractItemView::NoSelection);
  // Rows and the header are fixed at 18 pixels, so the listing's rows don't change height with the
  // content.
  m_listingTable->verticalHeader()->setDefaultSectionSize(18);
  m_listingTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_listingTable->horizontalHeader()->setDefaultSectionSize(100);
  m_listingTable->horizontalHeader()->setFixedHeight(18);
  m_listingTable->setWordWrap(false);
  // The value columns share the grid's whole width; a number still too wide
  // loses fraction digits, never its sign or exponent (the tooltip has it all).
  m_listingTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_listingTable->setItemDelegate(new NumberCellDelegate(m_listingTable));
  // Tab moves on to the next control instead of walking the cells.
  m_listingTable->setTabKeyNavigation(false);
  // The grid uses the window's font without bold, so more digits fit in a column.
  QFont gridFont = font();
  gridFont.setBold(false);
  m_listingTable->setFont(gridFont);
  m_tabs->addTab(m_listingTable, QStringLiteral("Listing"));
  // Also reparented by addTab.
  m_commentEdit = Named(new QPlainTextEdit(QStringLiteral("No Comment")), "Comment");
  m_tabs->addTab(m_commentEdit, QStringLiteral("Commentary"));

  m_fileNameField = Named(new QLineEdit(QStringLiteral("File Name"), m_bottomPanel), "FName");
  m_fileNameField->setGeometry(0, FileNameDesignTop, 425, 21);
  // Read-only, and ClickFocus keeps Tab from stopping here; it is left out of setTabOrder's chain
  // as well.
  m_fileNameField->setReadOnly(true);
  m_fileNameField->setFocusPolicy(Qt::ClickFocus);
  SetBaseColor(m_fileNameField, QColor(192, 192, 192));
  SetTextColor(m_fileNameField, Qt::blue);
  m_fileNameField->setFont(BoldFont(13));

  // The two mode buttons sit side by side on the tab row, right of the tabs.
  m_gravoscopeButton = Named(new QRadioButton(QStringLiteral("Gravoscope"), m_bottomPanel), "Gravoscope");
  m_taoscopeButton = Named(new QRadioButton(QStringLiteral("Taoscope"), m_bottomPanel), "Taoscope");
  for (QRadioButton* r : {m_gravoscopeButton, m_taoscopeButton}) {
    r->setFont(BoldFont(16));
    SetTextColor(r, Qt::blue);
  }
  // Right of the two tabs' captions, so that neither covers the other.
  m_gravoscopeButton->setGeometry(190, 6, 130, 22);
  // Gravoscope spans 190–320 and Taoscope 322–426, a two-pixel gap between them.
  m_taoscopeButton->setGeometry(322, 6, 104, 22);
  // Radio buttons sharing a parent are auto-exclusive, so Gravoscope starts as the mode and
  // checking Taoscope clears it.
  m_gravoscopeButton->setChecked(true);

  // Its geometry is set by layOutBottomPanel, not here.
  m_controlPanel = Named(new QFrame(m_bottomPanel), "Panel1");
  m_controlPanel->setFrameShape(QFrame::StyledPanel);
  buildControlPanel();
}

void MainWindow::buildControlPanel()
{
  QWidget* p = m_controlPanel;
  const QColor navy(0, 0, 128), maroon(128, 0, 0), lime(0, 255, 0), aqua(0, 255, 255), fuchsia(255, 0, 255),
      yellow(255, 255, 0);

  // Parameter sets that no computation reads; kept (hidden) so that they are
  // loaded, saved and shown like the others.
  m_a1Field = MakeEdit(p, "EditA1", QStringLiteral("1"), {208, 0, 49, 22}, aqua);
  // Several hidden fields share the same rectangle. They overlap harmlessly, since none is ever
  // shown.
  m_b1Field = MakeEdit(p, "EditB1", QStringLiteral("1"), {208, 0, 49, 22}, aqua);
  m_a2Field = MakeEdit(p, "EditA2", QStringLiteral("1"), {216, 0, 49, 22}, fuchsia);
  m_b2Field = MakeEdit(p, "EditB2", QStringLiteral("0.3"), {216, 0, 49, 22}, fuchsia);
  m_c2Field = MakeEdit(p, "EditC2", QStringLiteral("0.671"), {216, 0, 49, 22}, fuchsia);
  m_d2Field = MakeEdit(p, "EditD2", QStringLiteral("1.2"), {216, 0, 49, 22}, fuchsia);
  m_slots1To20Field = MakeEdit(p, "Edit1", QStringLiteral(" 0-:-20"), {216, 0, 49, 22}, yellow);
  m_slots21To40Field = MakeEdit(p, "Edit2", QStringLiteral("21-:-40"), {216, 0, 49, 22}, fuchsia);
  m_slots41To60Field = MakeEdit(p, "Edit3", QStringLiteral("41-:-60"), {216, 0, 49, 22}, aqua);
  m_spareField = MakeEdit(p, "Edit5", QString(), {0, 0, 129, 22});
  m_peOutCheck = MakeCheck(p, "CheckBox1", QStringLiteral("PE - out"), {208, 0, 60, 17});
  m_pes1OutCheck = MakeCheck(p, "CheckBox2", QStringLiteral("PES1-out"), {208, 0, 60, 17});
  m_pes2OutCheck = MakeCheck(p, "CheckBox3", QStringLiteral("PES2-out"), {208, 0, 60, 17});
  const std::pair<const char*, const char*> hiddenCaptions[] = {
      {"LabelA1", "A1"}, {"LabelB1", "B1"}, {"LabelForPE", "for PE"}, {"LabelForPES1", "for PES1"},
      {"LabelA2", "A2"}, {"LabelB2", "B2"}, {"LabelPES2", "PES2"},    {"LabelC2", "C2"},
      {"LabelD2", "D2"}};
  for (const auto& [name, text] : hiddenCaptions)
    MakeLabel(p, name, QString::fromLatin1(text), {200, 0})->hide();
  // Hidden straight after creation, so they take no clicks or focus, though they stay in
  // setTabOrder's list.
  for (QWidget* w :
       std::initializer_list<QWidget*>{m_a1Field, m_b1Field, m_a2Field, m_b2Field, m_c2Field, m_d2Field,
                                       m_slots1To20Field, m_slots21To40Field, m_slots41To60Field,
                                       m_spareField, m_peOutCheck, m_pes1OutCheck, m_pes2OutCheck})
    w->hide();

  m_constructionCheck = MakeCheck(p, "Construction", QStringLiteral("Construction"), {2, 1, 150, 24});
  m_diagonalCheck = MakeCheck(p, "Diagonal", QStringLiteral("Diagonal"), {156, 1, 110, 24});
  for (QCheckBox* c : {m_constructionCheck, m_diagonalCheck}) {
    c->setFont(BoldFont(16));
    c->setAutoFillBackground(true);
    // The palette and the stylesheet say the same colours, so the look holds whichever one the
    // style uses.
    QPalette pal = c->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0));
    pal.setColor(QPalette::WindowText, lime);
    c->setPalette(pal);
    // The style paints check boxes on the button colour: black ground, lime
    // text, as the palette says, for every style.
    c->setStyleSheet(QStringLiteral(
        "QCheckBox { background-color: black; color: lime; }"
        "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid lime; background: black; }"
        "QCheckBox::indicator:checked { background: lime; border: 3px solid black; outline: 1px solid lime; "
        "}"));
  }

  MakeLabel(p, "DtLabel", QStringLiteral("dt ="), {4, 30});
  // The time step has no coloured ground, unlike the parameter fields.
  m_dtField = MakeEdit(p, "EditDT", QStringLiteral("0"), {34, 27, 110, 22});

  MakeLabel(p, "Label3", QStringLiteral("A="), {150, 31});
  m_a3Field = MakeEdit(p, "EditA3", QStringLiteral("1"), {167, 27, 42, 22}, aqua);
  MakeLabel(p, "Label10", QStringLiteral("B="), {211, 31});
  m_b3Field = MakeEdit(p, "EditB3", QStringLiteral("0.3"), {227, 27, 39, 22}, aqua);
  MakeLabel(p, "Label11", QStringLiteral("C="), {150, 55});
  m_c3Field = MakeEdit(p, "EditC3", QStringLiteral("0.671"), {167, 51, 42, 22}, aqua);
  MakeLabel(p, "Label13", QStringLiteral("D="), {211, 55});
  m_d3Field = MakeEdit(p, "EditD3", QStringLiteral("1.2"), {227, 51, 39, 22}, aqua);
  // The four visible parameter fields are narrow: a plain face fits 15 digits
  // better than the window's bold one.
  for (QLineEdit* e : {m_a3Field, m_b3Field, m_c3Field, m_d3Field}) {
    QFont plain = e->font();
    plain.setBold(false);
    plain.setPixelSize(12);
    e->setFont(plain);
    // No text margins leaves the most room for digits in these narrow fields.
    e->setTextMargins(0, 0, 0, 0);
  }

  // Its text and colour are reset to "0" by enterRunningLook. zeroVelocities changes the text to
  // "Yes Null" once velocities are zeroed.
  m_zeroVelocitiesButton = Named(new QToolButton(p), "Null00");
  m_zeroVelocitiesButton->setText(QStringLiteral("0"));
  m_zeroVelocitiesButton->setToolTip(QStringLiteral("Make null of velocity"));
  m_zeroVelocitiesButton->setGeometry(4, 52, 33, 33);
  m_zeroVelocitiesButton->setFont(BoldFont(16));
  m_zeroVelocitiesButton->setFocusPolicy(Qt::NoFocus);

  // runOnePass and showPass read this check for whether to refill the listing. Its state is also
  // saved and restored between sessions.
  m_showListingCheck = MakeCheck(p, "ShowList", QStringLiteral("Show Listing"), {40, 56, 108, 24});
  m_showListingCheck->setFont(BoldFont(12));

  MakeLabel(p, "Label1", QStringLiteral("Time:"), {4, 90}, navy);
  // The label shows the pass count, or a relaxation's step count while one runs. After a
  // relaxation, finishRelaxation replaces its text and tooltip; clearRelaxOutcome puts back
  // whatever they were before.
  m_passCountLabel = Named(new DoubleClickLabel(QStringLiteral("0"), p), "LTime");
  m_passCountLabel->setGeometry(44, 90, 100, 16);
  m_passCountLabel->setToolTip(QStringLiteral("Double-click: count the passes here while running"));

  m_stepSizeSlider = Named(new QSlider(Qt::Horizontal, p), "TrackBar");
  m_stepSizeSlider->setGeometry(148, 80, 118, 33);
  // Eleven positions, 0 to 10, one tick each, with Page Up/Down moving one step and the start in
  // the middle at 5. startUpOpening gives it focus, and it heads the tab order.
  m_stepSizeSlider->setRange(0, 10);
  m_stepSizeSlider->setPageStep(1);
  m_stepSizeSlider->setTickPosition(QSlider::TicksBelow);
  m_stepSizeSlider->setTickInterval(1);
  m_stepSizeSlider->setValue(5);
  m_stepSizeSlider->setToolTip(QStringLiteral("Amplitude"));

  // The nine speed buttons: zoom, turn about x, y, z, and stop the spin.
  // Their captions are arrows pointing the way each button turns or zooms.
  m_zoomOutButton = MakeSpeedButton(p, "DaoBack", QString::fromUtf8("\U0001F87D"), {2, 115, 33, 22},
                                    QStringLiteral("Zoom out"));
  // The speed buttons form a 3×3 grid: rows at y = 115, 139 and 163, columns at x = 36 and 60, and
  // the wider zoom buttons at x = 2. The z-left button at x = 12 ends at 35, against the middle
  // column.
  m_turnXBackButton = MakeSpeedButton(p, "DaoTeta", QString::fromUtf8("\u21E7"), {36, 115, 23, 22},
                                      QStringLiteral("Turn about the x axis (back)"));
  m_turnYBackButton = MakeSpeedButton(p, "DaoPsi", QString::fromUtf8("\u2B00"), {60, 115, 23, 22},
                                      QStringLiteral("Turn about the y axis (back)"));
  m_turnZLeftButton = MakeSpeedButton(p, "DaoPhi", QString::fromUtf8("\u21E6"), {12, 139, 23, 22},
                                      QStringLiteral("Turn about the z axis (left)"));
  // Stop has no caption; its tooltip names it.
  m_stopSpinButton =
      MakeSpeedButton(p, "DaoStop", QString(), {36, 139, 23, 22}, QStringLiteral("Stop the spin"));
  m_turnZRightButton = MakeSpeedButton(p, "DaoPhi1", QString::fromUtf8("\u21E8"), {60, 139, 23, 22},
                                       QStringLiteral("Turn about the z axis (right)"));
  m_zoomInButton = MakeSpeedButton(p, "DaoForvard", QString::fromUtf8("\U0001F87F"), {2, 163, 33, 22},
                                   QStringLiteral("Zoom in"));
  m_turnXForwardButton = MakeSpeedButton(p, "DaoTeta1", QString::fromUtf8("\u21E9"), {36, 163, 23, 22},
                                         QStringLiteral("Turn about the x axis (forward)"));
  m_turnYForwardButton = MakeSpeedButton(p, "DaoPsi1", QString::fromUtf8("\u2B03"), {60, 163, 23, 22},
                                         QStringLiteral("Turn about the y axis (forward)"));
  // Fall back to an arrow of the same direction where the font lacks a glyph.
  const QFontMetrics metrics(m_zoomOutButton->font());
  // Only the zoom-out button's font is tested. Every speed button's font is set up the same way,
  // so one metric answers for all, and each test asks for the same character as the caption set
  // above.
  if (!metrics.inFontUcs4(0x1F87D)) m_zoomOutButton->setText(QString::fromUtf8("\u2197"));
  if (!metrics.inFontUcs4(0x1F87F)) m_zoomInButton->setText(QString::fromUtf8("\u2199"));
  if (!metrics.inFontUcs4(0x2B00)) m_turnYBackButton->setText(QString::fromUtf8("\u2197"));
  if (!metrics.inFontUcs4(0x2B03)) m_turnYForwardButton->setText(QString::fromUtf8("\u2199"));

  // The idle lamp starts bright and the run lamp dim. enterRunningLook turns the run lamp bright
  // red and dims the idle lamp, and enterIdleLook swaps them back.
  m_idleLamp = Named(new CircleShape(lime, p), "ShapeLime");
  m_idleLamp->setGeometry(94, 120, 27, 27);
  m_runLamp = Named(new CircleShape(maroon, p), "ShapeRed");
  m_runLamp->setGeometry(128, 120, 25, 25);

  m_goButton = Named(
      new QPushButton(WithDesignDisabledLook(style()->standardIcon(QStyle::SP_DialogOkButton), *style()),
                      QStringLiteral("Go"), p),
      "Go");
  m_goButton->setGeometry(88, 152, 92, 33);
  m_goButton->setFont(BoldFont(21));
  // Disabled at first. relax() does nothing while Go is disabled, since nothing could stop the
  // relaxation.
  m_goButton->setEnabled(false);

  // runOnePass reads Warm and Cool, along with Construction and the Taoscope button, into the
  // switches for each pass.
  m_warmCheck = MakeColouredCheck(p, "Warm", QStringLiteral("Warm"), {178, 130, 88, 25}, QColor(255, 0, 0));
  m_coolCheck = MakeColouredCheck(p, "Cool", QStringLiteral("Cool"), {178, 158, 88, 25}, QColor(0, 0, 255));
}

// Chains each widget to the next: the 25 entries make 24 calls. Hidden widgets can't take focus,
// so Tab passes over them. Widgets left out of the list keep their default place in the order.
void MainWindow::setTabOrder()
{
  const QList<QWidget*> order = {
      m_stepSizeSlider, m_goButton,        m_showListingCheck, m_dtField,       m_peOutCheck,
      m_pes1OutCheck,   m_coolCheck,       m_a1Field,          m_b1Field,       m_a2Field,
      m_b2Field,        m_slots1To20Field, m_slots21To40Field, m_pes2OutCheck,  m_a3Field,
      m_b3Field,        m_c3Field,         m_slots41To60Field, m_c2Field,       m_d3Field,
      m_d2Field,        m_warmCheck,       m_spareField,       m_diagonalCheck, m_constructionCheck};
  // Calls setTabOrder on neighbouring pairs, so that Tab walks the list in order.
  for (int i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

// The base handler runs first, so the panel is laid out against the new size. applyWindowSize then
// runs inside guarded, as the other handlers do.
void MainWindow::resizeEvent(QResizeEvent* event)
{
  QMainWindow::resizeEvent(event);
  layOutBottomPanel();
  guarded([this] { applyWindowSize(); });
}

void MainWindow::layOutBottomPanel()
{
  // Never negative, since the panel's minimum height is PanHeight.
  const int grown = m_bottomPanel->height() - PanHeight;
  // The control panel keeps its design size, inset by 1 pixel at the top and bottom, and only
  // tracks the right edge. The tabs and the file-name field take up the extra height.
  m_controlPanel->setGeometry(m_bottomPanel->width() - ControlPanelWidth, 1, ControlPanelWidth,
                              PanHeight - 2);
  // The tabs keep their width and grow only in height.
  m_tabs->resize(m_tabs->width(), TabsDesignHeight + grown);
  m_fileNameField->move(0, FileNameDesignTop + grown);
}

void MainWindow::layOutAtDesignSize()
{
  // Activating the layout first gives the splitter its real size, so the design heights below are
  // shared out against it.
  if (layout()) layout()->activate();
  // The picture gets 185 pixels and the panel 192, which add up to the design's client height
  // below the menu bar.
  m_splitter->setSizes({PictureDesignHeight, PanHeight});
  // A splitter lays out its parts when it is resized, which a window not
  // yet shown is not.
  m_splitter->refresh();
}

// The design size: 703 pixels wide with a picture area 185 pixels high.
QSize DesignClientSize(const MainWindow& form)
{
  // The menu bar's height is added, not designed: with a 22-pixel menu bar this is 703 × 399.
  return {DesignWidth, PictureDesignHeight + PanHeight + form.menuBar()->sizeHint().height()};
}

}  // namespace korvaline
