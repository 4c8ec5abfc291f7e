/*
 * Shows a company's log lines from the store and keeps them fresh while the card is visible.
 * Showing the card starts a coroutine that asks the store to load the log and then waits, over and
 * over; hiding or destroying the card cancels it. The loop never touches the card: the store's
 * changed signal leads to showLines(), which redraws when the lines differ from those drawn last.
 * Copying and drawing both read the store's entry.
 */
#include "LogCard.h"

#include "TextLink.h"

#include "Clipboard.h"
#include "EngineLocation.h"
#include "FileReveal.h"
#include "Ink.h"
#include "LookFont.h"
#include "Store.h"
#include "WorkbenchControls.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {

// The pause between the end of one read and the start of the next, so a read that takes 1 second
// makes the cycle about 3 seconds.
constexpr std::chrono::seconds readEvery(2);

// Reads the company's log, then waits, until the card stops the loop; each read is awaited
// before the wait, so reads of one card never overlap.
QCoro::Task<> readLoop(QPointer<Store> store, Company company, CancelToken stop)
{
    // The arguments are held by value in the coroutine, so the loop can outlive the card while it
    // is suspended; the QPointer turns null if the store goes.
    while (store && !stop.cancelled()) {
        co_await store->loadLog(company);
        // Both can change during the read, so they are tested again before the wait. After the
        // wait the loop's own condition tests them before the next read.
        if (!store || stop.cancelled())
            break;
        co_await QCoro::sleepFor(readEvery);
    }
}

// A company id names one file in the log folder; anything that would step out of it names none.
bool plainFileName(const QString& id)
{
    // "acme" and "a.b" pass; "../acme" fails on its slash, and a null character could cut the path
    // short.
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/'))
        && !id.contains(QChar(0));
}

// The lines' scroll view, 16 points in at the sides and 12 above its bottom edge.
class LinesView : public QTextEdit {
public:
    // setViewportMargins() is protected in Qt, hence this subclass.
    LinesView() { setViewportMargins(16, 0, 16, 12); }
};

} // namespace

LogCard::LogCard(Store& store, Company company, std::optional<qreal> height, QWidget* parent)
    : CardStyle(parent), store_(store), company_(std::move(company)), lines_(new LinesView)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(36);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(new InkText(QStringLiteral("Log of this Mac"), lookFont(13, Weight::semibold), Ink::primary));
    row->addStretch(1);
    auto* copyButton = new TextLink(QStringLiteral("Copy"), 12);
    copyButton->setObjectName(QStringLiteral("copy"));
    auto* revealButton = new TextLink(QStringLiteral("Show in Finder"), 12);
    revealButton->setObjectName(QStringLiteral("reveal"));
    row->addWidget(copyButton);
    row->addWidget(revealButton);
    connect(copyButton, &QAbstractButton::clicked, this, [this] { copy(); });
    connect(revealButton, &QAbstractButton::clicked, this, [this] { showInFileManager(); });
    column->addWidget(header);

    lines_->setReadOnly(true);
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_->viewport()->setAutoFillBackground(false);
    lines_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    lines_->document()->setDocumentMargin(0);
    lines_->setAccessibleName(QStringLiteral("Log lines"));
    column->addWidget(lines_, 1);

    // The height asked for is that of the content: the card's own margins come on top, and a
    // fraction is dropped, so 240.5 with margins of 4 and 4 gives 248.
    if (height)
        setFixedHeight(int(*height) + contentsMargins().top() + contentsMargins().bottom());

    connect(&store_, &Store::changed, this, [this] { showLines(); });
    // Forced because the colours are written into the text: the lines are the same, but they must
    // be drawn again in the new ones.
    connect(Ink::signal(), &InkSignal::changed, this, [this] { showLines(true); });
    showLines(true);
}

LogCard::~LogCard()
{
    stopReading();
}

QString LogCard::logPath(const QString& companyId)
{
    // Joins the id as it is; showInFileManager() checks with plainFileName() before it uses the
    // path.
    return EngineLocation::logsFolder() + QLatin1Char('/') + companyId + QStringLiteral(".log");
}

bool LogCard::isAlarm(const QString& line)
{
    static const QRegularExpression alarm(QStringLiteral("error|failed|refuse|in use"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Matches anywhere in the line and in either case, so "Port already IN USE" and "0 errors"
    // both count.
    return alarm.match(line).hasMatch();
}

std::vector<QString> LogCard::shownLines() const
{
    // The placeholder stands for a missing entry. An entry that exists but holds no lines gives an
    // empty list.
    if (const std::vector<QString>* lines = store_.logs.entry(company_.id))
        return *lines;
    return {placeholder};
}

void LogCard::copy() const
{
    QStringList lines;
    // Reads the store rather than shownLines(), so the placeholder is never copied; with no entry
    // the copied text is empty.
    if (const std::vector<QString>* stored = store_.logs.entry(company_.id))
        lines = QStringList(stored->begin(), stored->end());
    Clipboard::current().putPlainText(lines.join(QLatin1Char('\n')));
}

void LogCard::showInFileManager() const
{
    if (plainFileName(company_.id))
        FileReveal::current().reveal(logPath(company_.id));
}

void LogCard::showLines(bool force)
{
    std::vector<QString> lines = shownLines();
    // The store's signal also comes for changes unrelated to this log; redrawing then would drop
    // the reader's text selection.
    if (!force && drawnOnce_ && lines == drawn_)
        return;
    QScrollBar* bar = lines_->verticalScrollBar();
    // Read before clear(), which empties the document and with it the scroll range.
    const int at = bar->value();

    QTextDocument* document = lines_->document();
    document->clear();
    QTextCursor cursor(document);
    QTextBlockFormat block;
    block.setBottomMargin(1);
    QTextCharFormat plain;
    plain.setFont(lookMonoFont(11));
    plain.setForeground(Ink::primary.color());
    QTextCharFormat alarm = plain;
    alarm.setForeground(SystemInk::red.color());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A cleared document still has one block. The first line takes it over; inserting a block
        // here too would leave an empty line on top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(lines[i], isAlarm(lines[i]) ? alarm : plain);
    }
    drawn_ = std::move(lines);
    drawnOnce_ = true;
    // The view stays where the reader left it; only a fresh showing goes to the end.
    bar->setValue(std::min(at, bar->maximum()));
}

void LogCard::scrollToEnd()
{
    QScrollBar* bar = lines_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void LogCard::showEvent(QShowEvent* event)
{
    CardStyle::showEvent(event);
    showLines();
    scrollToEnd();
    // The lines are laid out once the card has its size.
    QTimer::singleShot(0, this, [this] { scrollToEnd(); });
    // Keeps a repeated show event from starting a second loop. Each start gets a new token, so a
    // cancelled loop that is still waiting is not revived.
    if (!reading_) {
        reading_ = CancelToken();
        readLoop(&store_, company_, *reading_);
    }
}

void LogCard::hideEvent(QHideEvent* event)
{
    stopReading();
    CardStyle::hideEvent(event);
}

void LogCard::stopReading()
{
    // Does nothing when no loop runs, so the destructor may call it after hideEvent(). A read
    // under way is not cut off; the loop ends at its next test.
    if (reading_) {
        reading_->cancel();
        reading_.reset();
    }
}
