#include "SheetHost.h"

#include "Ink.h"
#include "PageSheetView.h"
#include "Store.h"
#include "WindowSize.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A sheet never closes by Escape on its own: its card lets the key through to its quiet Cancel
// or Later only while that button shows, so a running command is not left by a key.
class SheetDialog : public QDialog {
public:
    explicit SheetDialog(QWidget* window) : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint)
    {
        connect(Ink::signal(), &InkSignal::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    // A hairline round the card sets it off from the window beneath, light on light as well.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Ink::blockLine.color());
        p.setBrush(Ink::block.color());
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

} // namespace

SheetHost::SheetHost(Store& store, QWidget* window, SetSheet setSheet)
    : QObject(window), store_(store), window_(window), setSheet_(std::move(setSheet))
{
}

void SheetHost::refresh(const std::optional<PageSheet>& sheet, const Company* current)
{
    asked_ = sheet;
    if (!sheet || !current) {
        dismiss();
        if (sheet)
            clearLater(*sheet);
        return;
    }
    const QString id = current->id + QLatin1Char('/') + sheet->id();
    if (dialog_ && shownId_ == id)
        return;
    dismiss();
    QWidget* view = content(*sheet, *current);
    if (!view) {
        clearLater(*sheet);
        return;
    }

    auto* dialog = new SheetDialog(window_);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setPalette(Ink::palette(Ink::appearance()));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view->setParent(dialog);
    layout->addWidget(view);
    dialog_ = dialog;
    shownId_ = id;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog_ != dialog)
            return;
        dialog_ = nullptr;
        shownId_.clear();
        dialog->deleteLater();
        setSheet_(std::nullopt);
    });
    dialog->adjustSize();
    place();
    dialog->open();
}

void SheetHost::clearLater(const PageSheet& asked)
{
    // Nothing to present: the request goes after this turn, unless another came meanwhile.
    QTimer::singleShot(0, this, [this, asked] {
        if (asked_ == asked)
            setSheet_(std::nullopt);
    });
}

void SheetHost::place()
{
    if (!dialog_)
        return;
    const QPoint top = window_->mapToGlobal(QPoint(0, 0));
    dialog_->move(top.x() + (window_->width() - dialog_->width()) / 2, top.y() + WindowSize::bar);
}

void SheetHost::dismiss()
{
    shownId_.clear();
    if (!dialog_)
        return;
    QDialog* gone = dialog_;
    dialog_ = nullptr;
    gone->close();
    gone->deleteLater();
}

QWidget* SheetHost::content(const PageSheet& sheet, const Company& company)
{
    return PageSheetView::make(
        store_, sheet, company, [this] { setSheet_(std::nullopt); },
        [this](PageSheet next) { setSheet_(std::move(next)); });
}
