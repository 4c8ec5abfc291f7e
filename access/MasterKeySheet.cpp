/*
 * Shows the dialog in which the master key and the recovery key are made, viewed and copied. The
 * rows mirror a few fields: rebuild discards the old rows and makes new ones from them, so a
 * change is shown by setting a field and calling rebuild. The making and keeping buttons start a
 * coroutine in MasterKeySheetTasks, which calls begin, does the blocking key work through
 * offThread, stores the outcome if the sheet still exists and calls end. A new recovery key stays
 * in recovery_ until it is kept or the dialog closes.
 */
#include "MasterKeySheet.h"

#include "Clipboard.h"
#include "DesktopApps.h"
#include "Engine.h"
#include "Ink.h"
#include "LookFont.h"
#include "OffThread.h"
#include "ProgressSpinner.h"
#include "SymbolView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel* plain(const QString& text, qreal size, QFont::Weight weight, InkPair ink, QWidget* parent, bool selectable = false)
{
    auto* label = new QLabel(parent);
    // Set before the text, so that signs such as "<" in a tool's message are shown as written and
    // not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(lookFont(size, weight));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.color());
    label->setPalette(palette);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QString joinedWords(const KeyWords& words)
{
    QStringList list;
    for (const QString& word : words.words)
        list.append(word);
    return list.join(QStringLiteral(" · "));
}

// One line shortened in the middle, selectable as a whole.
class MiddleLine : public QLabel {
public:
    MiddleLine(const QString& full, QWidget* parent) : QLabel(parent), full_(full)
    {
        setTextFormat(Qt::PlainText);
        setFont(lookMonoFont(10));
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setMinimumWidth(80);
        // The label's own text may be shortened, so the tooltip carries the full key.
        setToolTip(full);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Ink::secondary.color());
        setPalette(palette);
        setText(full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Each resize shortens full_ afresh, not the text on show, so a wider line gets characters
        // back. With a width of 300 and an average character of 6, the text may take 300 * 2 - 6 *
        // 2 = 588 pixels; the two spared characters leave room for an early line break.
        QLabel::resizeEvent(event);
        // Two lines at most: the middle gives way.
        setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width() * 2 - fontMetrics().averageCharWidth() * 2));
        setWordWrap(true);
    }

private:
    QString full_;
};
} // namespace

// Not a coroutine: g++ 12 miscopies a coroutine's parameters into a lambda's captures.
QCoro::Task<bool> keepOffThread(const QString& line)
{
    // The closure holds its own copy of the line, because the caller's reference need not last
    // until the worker runs. The result true just marks the end; a failure is thrown.
    return offThread([line] {
        MasterKey::keepRecovery(line);
        return true;
    });
}

// The sheet's asynchronous work; each step checks the sheet is still open after it resumes.
struct MasterKeySheetTasks {
    // The parameters are taken by value so that they live in the coroutine's frame across the
    // wait. The QPointer turns null when the dialog is deleted, which a plain pointer would not
    // show.
    static QCoro::Task<> loadWords(QPointer<MasterKeySheet> sheet, QString line)
    {
        try {
            QStringList words{QStringLiteral("words"), line};
            const std::optional<KeyWords> answer = co_await Engine::call<std::optional<KeyWords>>(words);
            if (sheet && answer) {
                // The public line itself is the key of the map, and keyBox looks the words up by
                // the same text.
                sheet->words_[line] = *answer;
                sheet->rebuild();
            }
        } catch (...) {
            // Words are a help only: without them the key shows alone.
        }
    }

    // The requests run one after the other. loadWords swallows its own failures, so trouble with
    // the master key's words does not stop those of the recovery key.
    static QCoro::Task<> loadAll(QPointer<MasterKeySheet> sheet, std::optional<QString> master, std::optional<QString> kept)
    {
        if (master)
            co_await loadWords(sheet, *master);
        if (kept)
            co_await loadWords(sheet, *kept);
    }

    // Just stores the text; the rebuild in end puts it on show.
    static void fail(QPointer<MasterKeySheet> sheet, const QString& text)
    {
        if (sheet)
            sheet->problem_ = text;
    }

    static QCoro::Task<> makeMaster(QPointer<MasterKeySheet> sheet)
    {
        // The task runs up to its first wait inside the click itself, so the Make buttons are
        // already disabled when the event loop can bring another click.
        sheet->begin();
        // Filled on success alone, so after the catch blocks it tells whether there is a key to
        // show.
        std::optional<QString> made;
        try {
            const QString line = co_await offThread([] { return MasterKey::create(); });
            made = line;
        } catch (const UserError& error) {
            fail(sheet, error.userText());
        } catch (const std::exception& error) {
            fail(sheet, QString::fromUtf8(error.what()));
        }
        // The key appears before its words are asked for. working_ is still set, so the spinner
        // goes on until end.
        if (sheet && made) {
            sheet->master_ = *made;
            sheet->rebuild();
            co_await loadWords(sheet, *made);
        }
        // Asked again, because the dialog may have been deleted during the wait for the words.
        if (sheet)
            sheet->end();
    }

    static QCoro::Task<> makeRecovery(QPointer<MasterKeySheet> sheet)
    {
        sheet->begin();
        try {
            // If the dialog is deleted meanwhile, this local copy of the key goes with the
            // coroutine and is stored nowhere.
            const MasterKey::Made made = co_await offThread([] { return MasterKey::makeRecovery(); });
            if (sheet)
                sheet->recovery_ = made;
        } catch (const UserError& error) {
            fail(sheet, error.userText());
        } catch (const std::exception& error) {
            fail(sheet, QString::fromUtf8(error.what()));
        }
        if (sheet)
            sheet->end();
    }

    static QCoro::Task<> keep(QPointer<MasterKeySheet> sheet, QString line)
    {
        sheet->begin();
        bool kept = false;
        try {
            co_await keepOffThread(line);
            kept = true;
        } catch (const UserError& error) {
            fail(sheet, error.userText());
        } catch (const std::exception& error) {
            fail(sheet, QString::fromUtf8(error.what()));
        }
        // After a failure none of this runs: the made key stays on show with the problem below it,
        // and the person can try again.
        if (sheet && kept) {
            sheet->recoveryKept_ = line;
            // Comes before the reset, since the clipboard is compared with the texts that
            // recovery_ holds.
            sheet->forgetCopied();
            sheet->recovery_.reset();
            sheet->rebuild();
            co_await loadWords(sheet, line);
        }
        if (sheet)
            sheet->end();
    }
};

// Both public files are read on the thread that opens the dialog, so the first rebuild can show
// stored keys at once. Where a file gives none, that part offers its Make button.
MasterKeySheet::MasterKeySheet(QWidget* parent)
    : QDialog(parent), master_(MasterKey::publicKey()), recoveryKept_(MasterKey::recoveryPublicKey())
{
    setWindowTitle(QStringLiteral("Master Key and Recovery"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new SymbolView(QStringLiteral("touchid"), 30, Weight::regular, SystemInk::pink, this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(plain(QStringLiteral("Master Key and Recovery"), 18, Weight::semibold, Ink::primary, this));
    titles->addWidget(plain(QStringLiteral("The master key opens the whole server. The recovery key is the way back when this "
                                           "Mac is gone."),
                            12, Weight::regular, Ink::secondary, this));
    heading->addLayout(titles, 1);
    column->addLayout(heading);

    // This widget and recoveryPart_ last as long as the dialog. rebuild replaces just what stands
    // in their layouts, so the order around the divider stays.
    masterPart_ = new QWidget(this);
    masterLayout_ = new QVBoxLayout(masterPart_);
    masterLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(masterPart_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    recoveryPart_ = new QWidget(this);
    recoveryLayout_ = new QVBoxLayout(recoveryPart_);
    recoveryLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(recoveryPart_);

    problemLine_ = plain(QString(), 12, Weight::regular, SystemInk::red, this, true);
    problemLine_->setObjectName(QStringLiteral("problem"));
    problemLine_->hide();
    column->addWidget(problemLine_);

    auto* bottom = new QHBoxLayout;
    spinner_ = new ProgressSpinner(16, this);
    spinner_->hide();
    bottom->addWidget(spinner_);
    bottom->addStretch(1);
    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    // Return presses this button. The other buttons turn autoDefault off, so that having the focus
    // does not make one of them the default instead.
    doneButton->setDefault(true);
    doneButton->setAutoDefault(true);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(doneButton);
    column->addLayout(bottom);

    // Must come last: it fills both part layouts and sets problemLine_ and spinner_, which have to
    // exist by then.
    rebuild();
}

// Covers a dialog that is deleted without being closed through done. When recovery_ is already
// empty, this does nothing.
MasterKeySheet::~MasterKeySheet()
{
    forgetCopied();
}

void MasterKeySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps the words from being asked for each
    // time.
    if (!loadedWords_) {
        loadedWords_ = true;
        MasterKeySheetTasks::loadAll(this, master_, recoveryKept_);
    }
}

// QDialog brings accept, reject and the closing of the window here, so the secrets are dropped
// whichever way the person leaves.
void MasterKeySheet::done(int result)
{
    // Closing discards a made key; a copied secret goes with it.
    forgetCopied();
    recovery_.reset();
    QDialog::done(result);
}

// The last problem is cleared as new work starts. The rebuild then disables the Make buttons and
// shows the spinner.
void MasterKeySheet::begin()
{
    working_ = true;
    problem_.reset();
    rebuild();
}

// problem_ is left alone, so a failure stored during the work appears with this rebuild.
void MasterKeySheet::end()
{
    working_ = false;
    rebuild();
}

void MasterKeySheet::copySecret(const QString& text)
{
    Clipboard::current().putSecretText(text);
}

// Empties the clipboard when it holds exactly the private key or the passphrase; anything copied
// since then stays. Without recovery_ there is nothing to compare with, so callers run this before
// they reset it.
void MasterKeySheet::forgetCopied()
{
    if (!recovery_)
        return;
    const QString held = Clipboard::current().plainText();
    if (!held.isEmpty() && (held == recovery_->privateKey || held == recovery_->passphrase))
        Clipboard::current().putPlainText(QString());
}

QWidget* MasterKeySheet::keyBox(const QString& title, const QString& key)
{
    // Made without a parent; the layout that rebuild adds it to gives it one.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SymbolView(QStringLiteral("checkmark.seal.fill"), 12.5, Weight::semibold, SystemInk::green, box));
    head->addWidget(plain(title, 12.5, Weight::semibold, SystemInk::green, box), 1);
    layout->addLayout(head);
    // Until loadWords has stored an entry, the box shows the key alone. The rebuild that follows
    // adds the words here and the fingerprint below from this one lookup.
    const auto found = words_.find(key);
    if (found != words_.end())
        layout->addWidget(plain(joinedWords(found->second), 16, Weight::medium, Ink::primary, box, true));
    layout->addWidget(new MiddleLine(key, box));
    auto* row = new QHBoxLayout;
    if (found != words_.end()) {
        QLabel* fingerprint = plain(found->second.fingerprint, 10.5, Weight::regular, Ink::secondary, box, true);
        fingerprint->setFont(lookMonoFont(10.5));
        row->addWidget(fingerprint);
    }
    row->addStretch(1);
    auto* copy = new QPushButton(QStringLiteral("Copy Public Key"), box);
    copy->setAutoDefault(false);
    // The text is captured by value, since the reference may be gone by the time of the click.
    // With box as the context, the connection ends together with the row.
    connect(copy, &QPushButton::clicked, box, [key] { Clipboard::current().putPlainText(key); });
    row->addWidget(copy);
    layout->addLayout(row);
    return box;
}

void MasterKeySheet::fitHeight()
{
    // 580 wide; as tall as its rows need at that width, so a made key's rows never overlap.
    QLayout* rows = layout();
    // Wrapped labels grow taller as they get narrower, so the height is asked for at the width of
    // 580. The size hint serves when no row depends on the width.
    const int height = rows->hasHeightForWidth() ? rows->heightForWidth(580) : rows->sizeHint().height();
    // The larger height wins: with 412 worked out and a minimum of 430, the dialog is 430 high.
    setFixedSize(580, std::max(height, rows->minimumSize().height()));
}

void MasterKeySheet::rebuild()
{
    for (QVBoxLayout* layout : {masterLayout_, recoveryLayout_}) {
        // takeAt hands the layout item over, so it is deleted here. The widget belongs to its
        // parent and needs a deletion of its own.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Hidden at once, because the deletion waits for the event loop and the old row
                // would show among the new ones until then.
                widget->hide();
                // Not deleted directly: rebuild can run inside the click of a button that stands
                // in these very rows, and that button must outlive its own signal.
                widget->deleteLater();
            }
            delete item;
        }
    }

    if (master_) {
        masterLayout_->addWidget(keyBox(QStringLiteral("Master key: on this Mac, Touch ID at every use"), *master_));
    } else {
        masterLayout_->addWidget(plain(QStringLiteral("It is made in this Mac's Secure Enclave and never leaves the chip, so it "
                                                      "cannot go into Apple Passwords: that is its protection. Make it once."),
                                       12.5, Weight::regular, Ink::primary, masterPart_));
        auto* make = new QPushButton(QStringLiteral("Make Master Key"), masterPart_);
        make->setAutoDefault(false);
        make->setEnabled(!working_);
        // The task is not awaited. It goes on from the event loop after the click returns, guarded
        // by the QPointer made from this.
        connect(make, &QPushButton::clicked, this, [this] { MasterKeySheetTasks::makeMaster(this); });
        masterLayout_->addWidget(make, 0, Qt::AlignLeft);
    }

    // The part has three states: a made key waiting to be saved, a kept key, or none. Keeping
    // leads from the first to the second; closing the dialog gives a made key up.
    if (recovery_) {
        recoveryLayout_->addWidget(plain(QStringLiteral("Keep both in Apple Passwords and nowhere else: whoever has both opens "
                                                        "the whole server."),
                                         12.5, Weight::semibold, SystemInk::orange, recoveryPart_));
        auto* privateKey = new QPlainTextEdit(recoveryPart_);
        privateKey->setObjectName(QStringLiteral("privateKey"));
        privateKey->setReadOnly(true);
        privateKey->setPlainText(recovery_->privateKey);
        privateKey->setFont(lookMonoFont(10.5));
        privateKey->setFixedHeight(110);
        privateKey->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Without wrapping, the lines stand as they do in the key file, and a long one scrolls
        // sideways.
        privateKey->setLineWrapMode(QPlainTextEdit::NoWrap);
        recoveryLayout_->addWidget(privateKey);
        auto* phraseRow = new QWidget(recoveryPart_);
        auto* phrase = new QHBoxLayout(phraseRow);
        phrase->setContentsMargins(0, 0, 0, 0);
        phrase->addWidget(plain(QStringLiteral("Passphrase"), 12, Weight::regular, Ink::secondary, phraseRow));
        QLabel* passphrase = plain(recovery_->passphrase, 13, Weight::regular, Ink::primary, phraseRow, true);
        passphrase->setObjectName(QStringLiteral("passphrase"));
        passphrase->setFont(lookMonoFont(13));
        phrase->addWidget(passphrase, 1);
        recoveryLayout_->addWidget(phraseRow);
        auto* buttonRow = new QWidget(recoveryPart_);
        auto* buttons = new QHBoxLayout(buttonRow);
        buttons->setContentsMargins(0, 0, 0, 0);
        // The actions below capture this copy, so they do not depend on recovery_, which is
        // emptied while a click on the last button is being worked off.
        const MasterKey::Made made = *recovery_;
        // Buttons stand from left to right in the order of the calls. Each action may be a
        // different lambda type, hence the auto parameter.
        auto add = [&](const QString& title, auto action) {
            auto* button = new QPushButton(title, buttonRow);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, action);
            buttons->addWidget(button);
            return button;
        };
        add(QStringLiteral("Copy Key"), [this, made] { copySecret(made.privateKey); });
        add(QStringLiteral("Copy Passphrase"), [this, made] { copySecret(made.passphrase); });
        // This desktop's keyring application stands where the Passwords app is.
        add(QStringLiteral("Open Passwords"), [] { DesktopApps::current().launch(QStringLiteral("org.gnome.seahorse.Application"), {}); });
        // Placed between the calls, the stretch pushes the last button to the right edge, apart
        // from the copying ones.
        buttons->addStretch(1);
        // Just the public line is passed on for storing; the private key and the passphrase are
        // not.
        add(QStringLiteral("I Saved Both"), [this, made] { MasterKeySheetTasks::keep(this, made.publicKey); });
        recoveryLayout_->addWidget(buttonRow);
    } else if (recoveryKept_) {
        recoveryLayout_->addWidget(keyBox(QStringLiteral("Recovery key: in Apple Passwords"), *recoveryKept_));
    } else {
        recoveryLayout_->addWidget(plain(QStringLiteral("An ordinary key with a passphrase. It is shown once, you put both into one "
                                                        "entry of Apple Passwords (it reaches your iPhone too), and nothing of it "
                                                        "stays on this Mac but its public part."),
                                         12.5, Weight::regular, Ink::primary, recoveryPart_));
        auto* make = new QPushButton(QStringLiteral("Make Recovery Key"), recoveryPart_);
        make->setAutoDefault(false);
        make->setEnabled(!working_);
        connect(make, &QPushButton::clicked, this, [this] { MasterKeySheetTasks::makeRecovery(this); });
        recoveryLayout_->addWidget(make, 0, Qt::AlignLeft);
    }

    // Set at each rebuild, so the line vanishes when begin clears the problem and returns with a
    // new one.
    problemLine_->setText(problem_.value_or(QString()));
    problemLine_->setVisible(problem_.has_value());
    spinner_->setVisible(working_);
    // Once the replaced rows are gone, the sheet takes the height of the new ones.
    QTimer::singleShot(0, this, [this] { fitHeight(); });
}
