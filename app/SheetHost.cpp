#include "SheetHost.h"

#include "Store.h"
#include "WindowSize.h"

#include <QDialog>
#include <QVBoxLayout>

SheetHost::SheetHost(Store& store, QWidget* window, SetSheet setSheet)
    : QObject(window), store_(store), window_(window), setSheet_(std::move(setSheet))
{
}

void SheetHost::refresh(const std::optional<PageSheet>& sheet, const Company* current)
{
    if (!sheet || !current) {
        dismiss();
        return;
    }
    if (dialog_ && shownId_ == sheet->id())
        return;
    dismiss();
    QWidget* view = content(*sheet, *current);
    if (!view)
        return;

    auto* dialog = new QDialog(window_, Qt::Sheet);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(dialog);
    layout->addWidget(view);
    dialog->setFixedWidth(WindowSize::width);
    dialog_ = dialog;
    shownId_ = sheet->id();
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog_ != dialog)
            return;
        dialog_ = nullptr;
        dialog->deleteLater();
        setSheet_(std::nullopt);
    });
    dialog->open();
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

QWidget* SheetHost::content(const PageSheet&, const Company&)
{
    // The views of the publish, get-Live, update, way-back, Test-copy access and owner-password
    // sheets come with their own subsystems; until then a sheet has nothing to present.
    return nullptr;
}
