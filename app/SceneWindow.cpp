/*
 * Builds a top-level window whose margin-free layout holds one view at a time; setting another
 * deletes the one before it.
 */
#include "SceneWindow.h"

#include <QVBoxLayout>

SceneWindow::SceneWindow(const QString& id, const QString& title, const QSize& size, QWidget* parent)
    : QWidget(parent, Qt::Window), id_(id)
{
    setWindowTitle(title);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SceneWindow::setContent(QWidget* view)
{
    delete content_;
    content_ = view;
    if (view)
        layout()->addWidget(view);
}
