#include "MenuBarStatus.h"

#include "MenuBarPanelWindow.h"
#include "MenuBarView.h"
#include "Store.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int traySides[] = {16, 22, 24, 32, 48, 64};
// The glyph keeps 2 points of room on every side of its 16.
constexpr double glyphPadding = 2;

// The tray icon: the glyph drawn smaller inside each size so its arc and edges are not cut off.
QIcon trayIcon(const PointGlyph& glyph, const std::optional<QColor>& ink)
{
    const double inner = glyph.size / (glyph.size + 2 * glyphPadding);
    QIcon icon;
    for (int side : traySides)
        for (qreal ratio : {1.0, 2.0}) {
            QPixmap canvas(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
            canvas.setDevicePixelRatio(ratio);
            canvas.fill(Qt::transparent);
            QPixmap drawn = glyph.pixmap(side, ratio * inner, ink);
            drawn.setDevicePixelRatio(ratio);
            const QSizeF drawnSize = drawn.deviceIndependentSize();
            QPainter painter(&canvas);
            painter.drawPixmap(QPointF((side - drawnSize.width()) / 2, (side - drawnSize.height()) / 2), drawn);
            painter.end();
            icon.addPixmap(canvas);
        }
    return icon;
}

} // namespace

MenuBarStatus::MenuBarStatus(Store& store, std::function<void()> openMain, std::function<void()> quit, QObject* parent)
    : QObject(parent), store_(store), openMain_(std::move(openMain)), quit_(std::move(quit))
{
    icon_ = new PointGlyphIcon(this);
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(QStringLiteral("Quorvane"));
    menu_ = new QMenu;
    connect(menu_, &QMenu::aboutToShow, this, &MenuBarStatus::fillMenu);
    connect(menu_, &QMenu::triggered, this, &MenuBarStatus::menuChosen);
    tray_->setContextMenu(menu_);

    panel_ = new MenuBarPanelWindow;
    view_ = new MenuBarView(store_, openMain_, quit_);
    panel_->setContent(view_);

    connect(icon_, &PointGlyphIcon::iconChanged, this, [this] { tray_->setIcon(trayIcon(icon_->glyph(), icon_->ink())); });
    // The glyph takes the panel's foreground where the desktop says whether it is dark or light.
    scheme_ = new DesktopColorScheme(true, this);
    connect(scheme_, &DesktopColorScheme::changed, this, &MenuBarStatus::followScheme);
    followScheme(scheme_->scheme());
    connect(tray_, &QSystemTrayIcon::activated, this, &MenuBarStatus::activated);
    connect(&store_, &Store::changed, this, &MenuBarStatus::refresh);
    const PointGlyph first = glyph(store_);
    icon_->set(first.running, first.needsYou);
    tray_->setIcon(trayIcon(icon_->glyph(), icon_->ink()));
    fillMenu();
    // A tray that is not there swallows the icon without a word; shown anyway, it docks when a
    // tray comes up later (a panel that starts after the program at login). Whether one is there
    // now is for the program to ask before it hides its only window.
    tray_->show();
}

MenuBarStatus::~MenuBarStatus()
{
    delete panel_;
    delete menu_;
}

std::optional<QColor> MenuBarStatus::panelInk(DesktopColorScheme::Scheme scheme)
{
    switch (scheme) {
    case DesktopColorScheme::Scheme::dark:
        return QColor(0xF2, 0xF2, 0xF2);
    case DesktopColorScheme::Scheme::light:
        return QColor(0x1C, 0x1C, 0x1E);
    case DesktopColorScheme::Scheme::unknown:
        break;
    }
    return std::nullopt;
}

void MenuBarStatus::followScheme(DesktopColorScheme::Scheme scheme)
{
    icon_->setInk(panelInk(scheme));
}

PointGlyph MenuBarStatus::glyph(const Store& store)
{
    PointGlyph g;
    for (const Company& company : store.companies())
        if (company.isLive()) {
            g.running = true;
            break;
        }
    for (const Company& company : store.companies())
        if (store.presence(company).tone() != Presence::Tone::plain) {
            g.needsYou = true;
            break;
        }
    return g;
}

bool MenuBarStatus::trayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

const PointGlyph& MenuBarStatus::shownGlyph() const
{
    return icon_->glyph();
}

void MenuBarStatus::refresh()
{
    const PointGlyph g = glyph(store_);
    icon_->set(g.running, g.needsYou);
    followMenu();
}

void MenuBarStatus::activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        openPanel();
}

void MenuBarStatus::openPanel()
{
    if (panel_->isVisible()) {
        panel_->hide();
        return;
    }
    const QRect place = tray_->geometry();
    panel_->popUp(place.isValid() && !place.isEmpty() ? place.bottomLeft() : QCursor::pos());
}

namespace {

// One line of the tray's menu.
struct MenuLine {
    enum class Act { none, show, stop, start, open, quit, separator };
    QString text;
    Act act = Act::none;
    QString companyId;

    friend bool operator==(const MenuLine&, const MenuLine&) = default;
};

std::vector<MenuLine> menuLines(const Store& store)
{
    using Act = MenuLine::Act;
    std::vector<MenuLine> lines;
    // The panel's actions, one line each: a company's Stop or Start, or opening the main window
    // on a company that needs the user; the rest only say how the company is.
    for (const Company& company : store.companies()) {
        const Presence presence = store.presence(company);
        const QString said = company.name + QStringLiteral(" · ") + presence.shortWord();
        if (presence.tone() != Presence::Tone::plain)
            lines.push_back({said, Act::show, company.id});
        else if (store.busy.contains(company.id))
            lines.push_back({said, Act::none, company.id});
        else if (presence.holdStops)
            lines.push_back({QStringLiteral("Stop ") + company.name, Act::stop, company.id});
        else if (presence.clickStarts)
            lines.push_back({QStringLiteral("Start ") + company.name, Act::start, company.id});
        else
            lines.push_back({said, Act::none, company.id});
    }
    if (store.companies().empty())
        lines.push_back({QStringLiteral("No company on this computer yet."), Act::none, {}});
    lines.push_back({{}, Act::separator, {}});
    lines.push_back({QStringLiteral("Open Quorvane"), Act::open, {}});
    lines.push_back({QStringLiteral("Quit"), Act::quit, {}});
    return lines;
}

} // namespace

void MenuBarStatus::fillMenu()
{
    using Act = MenuLine::Act;
    const std::vector<MenuLine> lines = menuLines(store_);
    // Lines change in place: a status of many companies touches only the lines that differ.
    const QList<QAction*> shown = menu_->actions();
    bool same = shown.size() == qsizetype(lines.size());
    for (size_t i = 0; same && i < lines.size(); ++i)
        same = shown[qsizetype(i)]->isSeparator() == (lines[i].act == Act::separator);
    if (!same) {
        menu_->clear();
        for (const MenuLine& line : lines) {
            if (line.act == Act::separator)
                menu_->addSeparator();
            else
                menu_->addAction(QString());
        }
    }
    const QList<QAction*> actions = menu_->actions();
    for (size_t i = 0; i < lines.size(); ++i) {
        const MenuLine& line = lines[i];
        if (line.act == Act::separator)
            continue;
        QAction* action = actions[qsizetype(i)];
        if (action->text() != line.text)
            action->setText(line.text);
        if (action->isEnabled() != (line.act != Act::none))
            action->setEnabled(line.act != Act::none);
        action->setData(QStringList{QString::number(int(line.act)), line.companyId});
        const QKeySequence key = line.act == Act::quit ? QKeySequence(Qt::CTRL | Qt::Key_Q) : QKeySequence();
        if (action->shortcut() != key)
            action->setShortcut(key);
    }
}

void MenuBarStatus::menuChosen(QAction* action)
{
    using Act = MenuLine::Act;
    const QStringList data = action->data().toStringList();
    if (data.size() != 2)
        return;
    const auto act = Act(data[0].toInt());
    const QString id = data[1];
    switch (act) {
    case Act::show:
        view_->showMain(id);
        break;
    // The company as the store knows it when the line is chosen.
    case Act::stop:
        if (const Company* company = store_.listedCompany(id))
            store_.stop(*company);
        break;
    case Act::start:
        if (const Company* company = store_.listedCompany(id))
            store_.startPressed(*company);
        break;
    case Act::open:
        view_->showMain(std::nullopt);
        break;
    case Act::quit:
        if (quit_)
            quit_();
        break;
    case Act::none:
    case Act::separator:
        break;
    }
}

void MenuBarStatus::followMenu()
{
    // Trays that draw the menu themselves may not ask before they show it: it follows the store,
    // changed only where a line changes and never while it is open.
    if (menu_->isVisible())
        return;
    fillMenu();
}
