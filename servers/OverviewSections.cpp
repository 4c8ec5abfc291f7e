/*
 * Builds the Overview's sections out of survey records. Each function makes a FormSection, lets
 * ServerWords choose the texts, symbols and tints, and adds one row per item through the small
 * layout helpers at the top. Values are copied into the widgets and no record is kept, so new data
 * needs a newly built section. Most widgets start without a parent and are adopted when placed in
 * a row; the returned section itself has no parent until the caller places it.
 */
#include "OverviewSections.h"

#include "LookFont.h"
#include "ServerWords.h"
#include "SymbolView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
using namespace FormControls;
namespace W = ServerWords;

// The circular gauge itself, 64 × 64.
class Gauge : public QWidget {
public:
    Gauge(double share, QWidget* parent) : QWidget(parent), share_(share) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = tintInk(W::ringTint(share_)).color();
        // The pen is 6 wide and reaches 3 to each side of its path, so an inset of 6 leaves the
        // ring whole with 3 to spare. The path is 52 across.
        const QRectF ring = QRectF(rect()).adjusted(6, 6, -6, -6);
        QPen track(Ink::blockLine.color(), 6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(track);
        // The full circle comes first, and the fill is painted over it; what stays visible of it
        // is the unused share.
        painter.drawEllipse(ring);
        QPen fill(tint, 6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(fill);
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise. A
        // ring value of 0.25 gives -1440, a quarter turn from the start at 90 * 16, which is
        // twelve o'clock.
        const int span = static_cast<int>(-360.0 * 16 * W::ringValue(share_));
        // The cast cuts towards zero, so a value below 1/5760 of the circle also shows the bare
        // track.
        if (span != 0)
            painter.drawArc(ring, 90 * 16, span);
        painter.setPen(Ink::primary.color());
        painter.setFont(lookFont(12, Weight::semibold));
        painter.drawText(rect(), Qt::AlignCenter, W::ringPercent(share_));
    }

private:
    double share_;
};

// Stacks the lines from top to bottom and adopts them. With an empty alignment each line fills the
// width of the box; with one set, a line keeps its own preferred width and sits on that side.
QWidget* column(QWidget* parent, const std::vector<QWidget*>& lines, Qt::Alignment align, int spacing = 2)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* line : lines) {
        line->setParent(box);
        layout->addWidget(line, 0, align);
    }
    return box;
}

// The title can be any widget, such as a column of two lines, and becomes a child of the row. The
// symbol stays at the top, level with the first line. The row has no parent, so the caller must
// place it.
QWidget* iconTitle(const QString& symbol, InkPair ink, QWidget* title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new SymbolView(symbol, 14, Weight::regular, ink, row), 0, Qt::AlignTop);
    title->setParent(row);
    layout->addWidget(title, 1);
    return row;
}

QWidget* nowRow(const QString& symbol, const QString& label, const QString& value, InkPair valueInk)
{
    // Both parts are made without a parent, and labelled() takes them over. Neither text wraps;
    // the label gets the spare width and pushes the value to the right edge.
    return labelled(iconTitle(symbol, Ink::secondary, text(label, lookFont(13), Ink::primary, false)),
                    text(value, lookFont(13), valueInk, false));
}
} // namespace

Ring::Ring(const QString& label, double share, const QString& detail, QWidget* parent) : QWidget(parent), share_(share)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);
    // The gauge holds its own copy of the share; the one in Ring serves share() and percentText().
    layout->addWidget(new Gauge(share, this), 0, Qt::AlignHCenter);
    QLabel* title = text(label, lookFont(12.5, Weight::medium), Ink::primary, false, this);
    QLabel* under = text(detail, lookFont(11), Ink::secondary, false, this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(under, 0, Qt::AlignHCenter);
    // The percent inside the gauge is painted, not a label, so the accessible name has to carry it
    // for screen readers.
    setAccessibleName(label + QStringLiteral(" ") + percentText());
}

QString Ring::percentText() const
{
    return W::ringPercent(share_);
}

namespace OverviewSections {

FormSection* now(const ServerNowData& now)
{
    auto* section = new FormSection(QStringLiteral("Right Now"));
    auto* rings = new QWidget;
    auto* layout = new QHBoxLayout(rings);
    layout->setContentsMargins(0, 0, 0, 0);
    // The equal stretch of 1 gives the three rings the same width, however long their details are.
    layout->addWidget(new Ring(QStringLiteral("Processor"), W::processorShare(now), W::processorDetail(now)), 1);
    layout->addWidget(new Ring(QStringLiteral("Memory"), now.memory.share(), W::usedDetail(now.memory)), 1);
    layout->addWidget(new Ring(QStringLiteral("Disk"), now.disk.share(), W::usedDetail(now.disk)), 1);
    section->addRow(rings);
    section->addRow(nowRow(QStringLiteral("clock"), QStringLiteral("Up"), W::upText(now), Ink::primary));
    section->addRow(nowRow(QStringLiteral("shippingbox"), QStringLiteral("Containers"), W::containersText(now), Ink::primary));
    // Of the three text rows, only this one takes its value's colour from the data.
    section->addRow(nowRow(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Failed services"), W::failedText(now),
                           tintInk(W::failedTint(now))));
    return section;
}

FormSection* findings(const ServerSurvey& survey)
{
    auto* section = new FormSection(QStringLiteral("Needs Work"));
    // With no findings no row is added, so the section's box stays hidden and just the header and
    // a possible footer remain.
    for (const ServerFinding& finding : survey.findings) {
        // No alignment: a wrapping text must take the row's width to get the height it needs.
        QWidget* lines = column(nullptr,
                                {text(finding.title, lookFont(13, Weight::medium), Ink::primary),
                                 text(finding.detail, lookFont(12), Ink::secondary)},
                                {});
        section->addRow(iconTitle(W::findingSymbol(finding.level), tintInk(W::findingTint(finding.level)), lines));
    }
    // The footer appears only when there is a text for it; an empty optional leaves the section
    // without one.
    if (const std::optional<QString> good = W::goodFooter(survey))
        section->setFooter(label(QStringLiteral("checkmark.circle"), *good, SystemInk::green, 12));
    return section;
}

FormSection* steps(const std::vector<ServerCheck>& checks)
{
    auto* section = new FormSection(QStringLiteral("Toward One Level"));
    auto* bar = new QProgressBar;
    // The range goes before the value, because QProgressBar ignores a value outside its current
    // range.
    bar->setRange(0, W::stepsTotal(checks));
    bar->setValue(W::stepsDone(checks));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // The empty alignment lets the bar stretch across the row, and a spacing of 6 replaces the
    // usual 2 between title and bar.
    section->addRow(column(nullptr, {text(W::stepsTitle(checks), lookFont(12), Ink::primary, false), bar}, {}, 6));
    // The rows keep the order of the checks. A done one gets a filled green mark and primary text,
    // an open one a hollow mark and secondary text.
    for (const ServerCheck& check : checks)
        section->addRow(iconTitle(check.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                  check.done ? SystemInk::green : Ink::secondary,
                                  text(check.label, lookFont(13), check.done ? Ink::primary : Ink::secondary)));
    return section;
}

FormSection* people(const std::vector<ServerPerson>& people)
{
    auto* section = new FormSection(QStringLiteral("Who Gets In"));
    for (const ServerPerson& person : people) {
        // An exact match: only the user named "root" gets the crown and the orange tint, and other
        // names share the plain person symbol.
        const bool root = person.user == QStringLiteral("root");
        QWidget* who = column(nullptr,
                              {text(person.user, lookFont(13, Weight::medium), Ink::primary),
                               text(person.how, lookFont(11), Ink::secondary)},
                              Qt::AlignLeft);
        // Aligned right so that both lines end at the same edge; they do not wrap, and the name
        // column takes the width that is left.
        QWidget* value = column(nullptr,
                                {text(W::keysText(person.keys), lookFont(13), Ink::primary, false),
                                 text(W::loginsText(person.logins), lookFont(11), Ink::secondary, false)},
                                Qt::AlignRight);
        section->addRow(labelled(iconTitle(root ? QStringLiteral("crown.fill") : QStringLiteral("person.crop.circle.fill"),
                                           root ? SystemInk::orange : Ink::secondary, who),
                                 value));
    }
    return section;
}

FormSection* runs(const std::vector<ServerRun>& runs)
{
    auto* section = new FormSection(QStringLiteral("What Runs"));
    for (const ServerRun& run : runs) {
        // A warning changes only the colour of the value; the symbol, label and detail stay as
        // they are.
        QWidget* value = column(nullptr,
                                {text(run.value, lookFont(13, Weight::medium), run.warn ? SystemInk::orange : Ink::primary, false),
                                 text(run.detail, lookFont(11), Ink::secondary, false)},
                                Qt::AlignRight);
        // The symbol is looked up by the run's label, so the text shown and the symbol come from
        // the same field.
        section->addRow(labelled(iconTitle(W::runSymbol(run.label), Ink::secondary, text(run.label, lookFont(13), Ink::primary)),
                                 value));
    }
    return section;
}

} // namespace OverviewSections
