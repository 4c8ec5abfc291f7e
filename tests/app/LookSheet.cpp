// Draws every piece of the look on one sheet, light and dark, and writes look-light.png and
// look-dark.png into the folder given as the only argument.
#include "Capsule6.h"
#include "CardStyle.h"
#include "Clock.h"
#include "CompanyColors.h"
#include "FloatingPanel.h"
#include "Ink.h"
#include "LeanButton.h"
#include "LitDot.h"
#include "LookFont.h"
#include "Monogram.h"
#include "PanelDivider.h"
#include "PanelRow.h"
#include "StateWord.h"
#include "SymbolView.h"
#include "Symbols.h"

#include "CompanyRecords.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Backdrop for the sheet. It looks its colour up while painting, so it shows whichever appearance
// save() has set by then, and without it the grabbed image would show the style's own background
// between the pieces.
class Ground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Ink::window.color());
    }
};

// One named colour of the palette. It keeps the light and dark pair rather than a finished colour
// and resolves it in paintEvent, so the appearance in force at painting time decides the result.
// Within the fixed 96 by 44 box the colour block takes y 0 to 24 and the caption y 26 to 42; a
// change to one of these numbers needs the others checked.
class Swatch : public QWidget {
public:
    Swatch(const char* name, InkPair pair) : name_(QString::fromLatin1(name)), pair_(pair) { setFixedSize(96, 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(pair_.color());
        p.drawRoundedRect(QRectF(0, 0, 96, 24), 5, 5);
        p.setPen(Ink::secondary.color());
        p.setFont(lookFont(10));
        p.drawText(QRectF(0, 26, 96, 16), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    QString name_;
    InkPair pair_;
};

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setFont(lookFont(12, Weight::semibold));
    return l;
}

QLabel* text(const QString& s, qreal size = 13)
{
    auto* l = new QLabel(s);
    l->setFont(lookFont(size));
    return l;
}

Company company(const QString& id, const QString& name, const QString& kind = "app")
{
    Company c;
    c.id = id;
    c.name = name;
    c.kind = kind;
    return c;
}

// Packs loose widgets into one left-aligned line. Adding them to the layout makes them children of
// the returned widget, so callers may pass freshly created ones and need not delete them. The
// stretch at the end takes up the spare width; without it the pieces would be spread out or
// widened to fill the column.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* child : widgets)
        l->addWidget(child, 0, Qt::AlignVCenter);
    l->addStretch();
    return w;
}

// Builds the complete sheet and returns it without a parent, so the caller has to delete it. The
// left column holds the palette, buttons and state words, the right one the panel and card, and
// the symbols run below both. It is called anew for each appearance, after that appearance is set,
// so a colour read during construction is right as well.
QWidget* sheet()
{
    auto* root = new Ground;
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(10);

    // Palette.
    auto* swatches = new QWidget;
    auto* sw = new QGridLayout(swatches);
    sw->setContentsMargins(0, 0, 0, 0);
    sw->setSpacing(6);
    const std::pair<const char*, InkPair> named[] = {{"window", Ink::window}, {"rail", Ink::rail},
        {"block", Ink::block}, {"blockLine", Ink::blockLine}, {"raised", Ink::raised}, {"primary", Ink::primary},
        {"secondary", Ink::secondary}, {"tertiary", Ink::tertiary}, {"link", Ink::link}, {"green", Ink::green},
        {"built", Ink::built}, {"newer", Ink::newer}, {"update", Ink::update}, {"trial", Ink::trial},
        {"amber", Ink::amber}, {"red", Ink::red}, {"solid", Ink::solid}, {"onSolid", Ink::onSolid},
        {"onUpdate", Ink::onUpdate}, {"Panel.fill", Panel::fill}, {"Panel.ground", Panel::ground},
        {"Panel.line", Panel::line}};
    int i = 0;
    for (const auto& [name, pair] : named) {
        // The running index fills six columns from left to right: the last of the 22 entries has i
        // = 21 and lands in row 3, column 3. Entries can be added to the array without touching
        // this arithmetic.
        sw->addWidget(new Swatch(name, pair), i / 6, i % 6);
        ++i;
    }
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(heading("Ink and Panel"));
    left->addWidget(swatches);

    // Buttons.
    left->addWidget(heading("LeanButton"));
    auto* agent = new LeanButton(LeanButton::Kind::round, QString());
    agent->setSymbol("chevron.left.forwardslash.chevron.right");
    auto* folder = new LeanButton(LeanButton::Kind::round, QString());
    folder->setSymbol("folder");
    left->addWidget(row({agent, new LeanButton(LeanButton::Kind::primary, "Open"), folder}));
    auto* disabled = new LeanButton(LeanButton::Kind::primary, "Try again");
    disabled->setEnabled(false);
    auto* pressed = new LeanButton(LeanButton::Kind::primary, "Pressed");
    // Sets the pressed state directly, so the still image can show it without a mouse.
    pressed->setDown(true);
    left->addWidget(row({new LeanButton(LeanButton::Kind::primary, "Connect this computer"), disabled, pressed}));
    left->addWidget(row({new LeanButton(LeanButton::Kind::secondary, "Get help"),
        new LeanButton(LeanButton::Kind::secondary, "Show log"), new LeanButton(LeanButton::Kind::small, "Open Live"),
        new LeanButton(LeanButton::Kind::small, "Stop")}));

    left->addWidget(heading("Capsule6"));
    auto* refresh = new Capsule6("Refresh");
    refresh->setSymbol("arrow.clockwise");
    auto* quietOff = new Capsule6("Cancel");
    quietOff->setEnabled(false);
    left->addWidget(row({new Capsule6("Close"), new Capsule6("Publish", Capsule6::Kind::solid()),
        new Capsule6("Update", Capsule6::Kind::tinted(Ink::update, Ink::onUpdate)),
        new Capsule6("Later", Capsule6::Kind::plain()), refresh, quietOff}));
    auto* wide = new Capsule6("Start the quick look", Capsule6::Kind::tinted(Ink::trial, Ink::onUpdate), 40, true);
    wide->setLabelAlignment(Qt::AlignLeft);
    left->addWidget(wide);

    left->addWidget(heading("StateWord, LitDot"));
    // Makes a StateWord with its look already set, so it can be written inline in a row. It has no
    // parent until the layout that receives it adopts it.
    auto word = [](const WordLook& look, qreal size) {
        auto* w = new StateWord(size);
        w->setLook(look);
        return w;
    };
    // The four flags after the text are given by position, so a change to the order of WordLook's
    // members would silently change these samples and the looks array further down.
    left->addWidget(row({word({"Running", true, false, false, false}, 13),
        word({"Confirm in browser", false, true, true, false}, 13), word({"Could not start", false, false, false, true}, 13),
        word({"Stopped", false, false, false, false}, 13), word({"Running", true, false, false, false}, 11.5),
        new LitDot}, 16));

    // Panels and cards.
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(heading("FloatingPanel, PanelRow, PanelDivider"));
    auto* panel = new FloatingPanel(12);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(5, 5, 5, 5);
    pl->setSpacing(0);
    const Company companies[] = {company("ostrin-harbor-ledgers", "Ostrin Harbor Ledgers"),
        company("abc", "bellwether"), company("bed", "Test bed", "testbed")};
    // Runs parallel to companies: entry k of both describes row k of the panel, so the two arrays
    // and the loop's bound of 3 have to change together.
    const WordLook looks[] = {{"Running", true, false, false, false}, {"Confirm in browser", false, true, true, false},
        {"Stopped", false, false, false, false}};
    for (int k = 0; k < 3; ++k) {
        auto* label = new QWidget;
        auto* ll = new QHBoxLayout(label);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(10);
        ll->addWidget(new Monogram(companies[k], 30));
        QLabel* name = text(companies[k].name, 13.5);
        // Replaces the font that text() has just set. The size stays 13.5, but the weight now
        // comes from the row's look, which text() knows nothing about.
        name->setFont(lookFont(13.5, nameWeight(looks[k])));
        ll->addWidget(name);
        ll->addStretch();
        ll->addWidget(word(looks[k], 12.5));
        auto* check = new SymbolView("checkmark", 10, Weight::semibold, Ink::secondary);
        // The first row alone keeps its checkmark, which stands for the chosen company. The others
        // still create one and hide it, so the three rows are built alike.
        if (k != 0)
            check->setVisible(false);
        ll->addWidget(check);
        auto* r = new PanelRow(label, 44);
        // Holds the middle row down, so that a pressed row can be compared with the resting ones
        // above and below it.
        if (k == 1)
            r->setDown(true);
        pl->addWidget(r);
    }
    pl->addWidget(new PanelDivider);
    pl->addWidget(new PanelRow("Add a company..."));
    auto* all = new QWidget;
    auto* al = new QHBoxLayout(all);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(8);
    al->addWidget(new SymbolView("square.grid.2x2", 11, Weight::medium, Ink::secondary));
    al->addWidget(text("All companies"));
    al->addStretch();
    pl->addWidget(new PanelRow(all));
    // The panel's own margins are added on top, so the space inside them is 352 wide whatever they
    // measure. The layout then takes 5 on either side, which leaves 342 for the rows.
    panel->setFixedWidth(352 + panel->contentsMargins().left() + panel->contentsMargins().right());
    right->addWidget(panel);

    right->addWidget(heading("CardStyle, Monogram, Clock"));
    auto* card = new CardStyle;
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(14, 10, 14, 10);
    // Read once, so both sample times below derive from the same moment. The card's text therefore
    // depends on when the tool runs, and two runs need not give identical images.
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.toUTC().toString(Qt::ISODate);
    // Three days back and with milliseconds, while the string above has whole seconds. Together
    // they put both ISO forms, and both a recent and an older time, through Clock::time.
    const QString before = now.addDays(-3).toUTC().toString(Qt::ISODateWithMs);
    cl->addWidget(row({new Monogram(company("x1", "quill"), 34), text("Surveyed " + Clock::time(today))}, 10));
    // The empty name shows what Monogram draws when it has no letter to take from the name.
    cl->addWidget(row({new Monogram(company("x2", ""), 34), text("Ran " + Clock::time(before))}, 10));
    // A date without a time of day is passed on purpose, to show on the sheet what Clock::time
    // returns for such input.
    cl->addWidget(row({new Monogram(company("x3", "Zephyr"), 34), text("Not a time: \"" + Clock::time("2026-12-17") + "\"")}, 10));
    right->addWidget(card);
    right->addStretch();

    // Symbols.
    auto* symbols = new QWidget;
    auto* sg = new QGridLayout(symbols);
    sg->setContentsMargins(0, 0, 0, 0);
    sg->setHorizontalSpacing(10);
    sg->setVerticalSpacing(4);
    int n = 0;
    for (const QString& name : Symbols::names()) {
        auto* cell = new QWidget;
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* view = new SymbolView(name, 14, Weight::medium, Ink::secondary);
        // Names ending in .fill are drawn as a coloured shape with a white mark on it, except for
        // the three listed here, which stay in the secondary ink like the plain symbols. Red goes
        // to names that start with xmark or contain octagon, green to the rest. A new filled
        // symbol that is no status sign has to join the exceptions.
        if (name.endsWith(".fill") && name != "square.grid.2x2.fill" && name != "crown.fill"
            && name != "square.stack.3d.up.fill") {
            view->setColor(name.startsWith("xmark") || name.contains("octagon") ? Ink::red : Ink::green);
            view->setMark(InkPair::fixed(0xFFFFFF));
        }
        h->addWidget(view);
        QLabel* label = text(name, 10);
        h->addWidget(label);
        h->addStretch();
        // Four columns, filled row by row: the tenth symbol has n = 9 and goes to row 2, column 1.
        sg->addWidget(cell, n / 4, n % 4);
        ++n;
    }

    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addWidget(heading("Symbols"), 1, 0, 1, 2);
    grid->addWidget(symbols, 2, 0, 1, 2);
    return root;
}

// Renders one appearance to one file. The appearance and the palette have to be set before sheet()
// runs, because widgets may take colours from them while they are built as well as when they
// paint.
void save(Appearance appearance, const QString& path)
{
    Ink::setAppearance(appearance);
    QApplication::setPalette(Ink::palette(appearance));
    QWidget* w = sheet();
    // The sheet is not shown, so nothing else would give it its proper size before grab() paints
    // it at the size it has.
    w->adjustSize();
    w->grab().save(path);
    // Deletes the whole tree of children too, so no widget of the light sheet is left when the
    // dark appearance is set.
    delete w;
}

} // namespace

int main(int argc, char** argv)
{
    // This has to come before QApplication, whose constructor picks the platform plugin. With
    // offscreen the tool runs without a display; a value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication has removed the Qt options it knows from argc and argv, so an
    // argument such as -platform with its value does not count against the single folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: look_sheet <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    save(Appearance::light, dir.filePath("look-light.png"));
    save(Appearance::dark, dir.filePath("look-dark.png"));
    return 0;
}
