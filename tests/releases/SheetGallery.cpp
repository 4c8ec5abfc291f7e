// Runs every sheet of publishing, updating, the way back and Live's state against the demo
// engine of the build, in a private home, and writes each one before, during and after its run,
// dark and light, as PNG files into the folder given as the only argument.
#include "Capsule6.h"
#include "Ink.h"
#include "PageSheetView.h"
#include "PublishChangeList.h"
#include "SheetCard.h"
#include "Store.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// Runs the event loop while it waits, so engine replies and sheet updates still arrive. Returns
// false if the condition does not hold within ms.
bool waitFor(const std::function<bool()>& condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

void save(QWidget& sheet, const QString& path)
{
    if (qEnvironmentVariableIsSet("GALLERY_DEBUG"))
        std::printf("hint %d x %d, hfw %d, has %d\n", sheet.sizeHint().width(), sheet.sizeHint().height(),
                    sheet.heightForWidth(384), sheet.hasHeightForWidth());
    if (qEnvironmentVariableIsSet("GALLERY_DEBUG"))
        if (SheetCard* card = sheet.findChild<SheetCard*>()) {
            QLayout* l = card->layout();
            std::printf("card own %d, card hfw %d, items %d, minimum %d x %d\n", card->heightForWidth(384), l->heightForWidth(384), l->count(),
                        l->minimumSize().width(), l->minimumSize().height());
            // Spacers and nested layouts have no widget, so their hidden value is printed as -1.
            // For the rest it is 0 or 1.
            for (int i = 0; i < l->count(); ++i)
                std::printf("  item %d: hfw %d hint %d x %d hidden %d\n", i, l->itemAt(i)->heightForWidth(332),
                            l->itemAt(i)->sizeHint().width(), l->itemAt(i)->sizeHint().height(),
                            l->itemAt(i)->widget() ? l->itemAt(i)->widget()->isHidden() : -1);
        }
    // The sheet takes its preferred size first, and the pending layout work runs before that size
    // is read for the image.
    sheet.adjustSize();
    QApplication::processEvents();
    // Leaves a margin of 28 on each side, matching the offset used in render. A sheet of 384 x 500
    // gives an image of 440 x 556.
    QImage image(sheet.size() + QSize(56, 56), QImage::Format_ARGB32);
    image.fill(Ink::window.color());
    QPainter p(&image);
    // DrawWindowBackground is left out, so the window colour filled in above is not covered by a
    // default background.
    sheet.render(&p, QPoint(28, 28), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before it is written out.
    p.end();
    image.save(path);
    std::printf("%s\n", qPrintable(path));
}

// Matches the whole label and skips buttons that are hidden within the sheet, so a button kept for
// another state is not returned. Returns null if none fits.
Capsule6* button(QWidget& sheet, const QString& label)
{
    for (Capsule6* b : sheet.findChildren<Capsule6*>())
        if (b->text() == label && b->isVisibleTo(&sheet))
            return b;
    return nullptr;
}

// One sheet to picture. The name starts its file names, and start is the label of the button that
// sets the run going; when it is empty, the sheet is pictured once and not run.
struct Case {
    QString name;
    QString company;
    PageSheet sheet;
    QString start;
};

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the application. The variables below are
    // set before QApplication and Store exist, so both start with the private paths.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    qputenv("QUORVANE_DEMO_STEP_MS", "700");
    QApplication app(argc, argv);
    // QApplication has already taken its own options, such as -platform, out of argc, so what is
    // left is the program name and the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: sheet_gallery <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    for (const bool dark : {true, false}) {
        Ink::setDark(dark);
        app.setPalette(Ink::palette(Ink::appearance()));
        const QString look = dark ? "dark" : "light";
        // A fresh demo state for each look, so each run starts from the seed.
        QDir(home.path() + "/state").removeRecursively();
        Store store;
        QCoro::waitFor(store.refresh());
        // A copy, so the loop does not depend on the store's own list while the awaited loads run
        // the event loop.
        const std::vector<Company> companies = store.companies();
        for (const Company& c : companies) {
            QCoro::waitFor(store.loadPlaces(c.id));
            QCoro::waitFor(store.loadChanges(c.id));
            QCoro::waitFor(store.loadChoices(c));
        }
        VersionChoice bookshop;
        VersionChoice garden;
        // Later matches overwrite earlier ones: with 1.4.0 current, then 1.5.0 and 1.6.0, the
        // 1.6.0 choice stays. Choices of any company other than demo-bookshop go to garden.
        for (const auto& [id, choices] : store.choices())
            for (const VersionChoice& v : choices.choices)
                if (!v.current)
                    (id == "demo-bookshop" ? bookshop : garden) = v;
        // The cases of one look share a store and run in this order, so publish-newer opens
        // demo-garden after getlive has run there, and wayback opens demo-bakery after publish.
        const std::vector<Case> cases = {
            {"getlive", "demo-garden", PageSheet::getLive(), "Get Live's state"},
            {"publish", "demo-bakery", PageSheet::publish(), "Publish to Live"},
            {"publish-newer", "demo-garden", PageSheet::publish(), ""},
            {"update", "demo-bookshop", PageSheet::update(bookshop), "Update"},
            {"update-fails", "demo-garden", PageSheet::update(garden), "Update"},
            {"wayback", "demo-bakery", PageSheet::wayBack("1.4.2", true, QString("Live keeps its data until the publish.")),
             "Take it back"},
            {"connect", "demo-clinic", PageSheet::connectTestCopy(), ""},
        };
        for (const Case& c : cases) {
            const Company* company = store.listedCompany(c.company);
            bool closed = false;
            std::unique_ptr<QWidget> sheet(PageSheetView::make(
                store, c.sheet, *company, [&closed] { closed = true; }, [](PageSheet) {}));
            if (!sheet) {
                std::printf("%s: no sheet\n", qPrintable(c.name));
                continue;
            }
            sheet->show();
            // Waits with the event loop running, so the sheet can finish loading before its first
            // picture.
            QTest::qWait(2500);
            save(*sheet, out.filePath(c.name + "-" + look + "-before.png"));
            if (auto* list = sheet->findChild<PublishChangeList*>(); list && c.name == "publish") {
                list->toggle("menu");
                list->toggle("");
                list->toggle("orders");
                QTest::qWait(100);
                save(*sheet, out.filePath(c.name + "-" + look + "-open.png"));
                // Toggled a second time to take back the first, before the run starts.
                list->toggle("menu");
                list->toggle("orders");
            }
            if (c.start.isEmpty())
                continue;
            Capsule6* start = button(*sheet, c.start);
            if (!start) {
                std::printf("%s: no button %s\n", qPrintable(c.name), qPrintable(c.start));
                continue;
            }
            start->click();
            QTest::qWait(1600);
            save(*sheet, out.filePath(c.name + "-" + look + "-during.png"));
            // Either label ends the wait. The picture is taken after the timeout too, so a run
            // that hangs still leaves an image to look at.
            waitFor([&] { return button(*sheet, "Done") || button(*sheet, "Close"); });
            save(*sheet, out.filePath(c.name + "-" + look + "-after.png"));
        }
    }
    return 0;
}
