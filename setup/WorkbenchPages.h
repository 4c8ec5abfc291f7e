#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class Store;
class StreamRun;
struct Company;
struct ServerLine;

// The workbench pages whose content other parts of the program build: trying a change, a
// server's page and the owner password reset. The workbench makes them only through these
// functions, so each real page takes the place of its stand-in here and nowhere else.
//
// Each page sets its navigation title as its window title (QWidget::setWindowTitle); the
// workbench shows it above the page and follows later changes. A page reads the store again
// on Store::changed(), as every view does: the workbench keeps the page while it shows the same
// company or server and makes a fresh one when another is chosen.
namespace WorkbenchPages {

// The try-a-change page of one company. `close` is what the page calls when it closes itself
// (the workbench then shows no page); `run` is the company's run, Store::tryRun(company.id).
QWidget* tryChange(Store& store, const Company& company, std::function<void()> close, StreamRun& run);

// The page of one server of the status.
QWidget* server(Store& store, const ServerLine& server);

// The owner password reset for any company this computer knows.
QWidget* ownerPassword(Store& store);

// The titles the workbench gives, or the stand-ins carry until their page is in place.
inline const QString tryChangeTitle = QStringLiteral("Try a change");
inline const QString ownerPasswordTitle = QStringLiteral("Owner password reset");

} // namespace WorkbenchPages
