#pragma once

#include "FormControls.h"
#include "ServerRecords.h"

#include <QWidget>

// One gauge of "Right Now": a ring filled to the share (limited to 0…1), its percent (not
// limited) in the middle, the label and the detail under it.
class Ring : public QWidget {
    Q_OBJECT
public:
    Ring(const QString& label, double share, const QString& detail, QWidget* parent = nullptr);
    double share() const { return share_; }
    QString percentText() const;

private:
    double share_;
};

// The Overview's sections below the header; each shows its record and does nothing else.
namespace OverviewSections {
FormSection* now(const ServerNowData& now);
FormSection* findings(const ServerSurvey& survey);
FormSection* steps(const std::vector<ServerCheck>& checks);
FormSection* people(const std::vector<ServerPerson>& people);
FormSection* runs(const std::vector<ServerRun>& runs);
} // namespace OverviewSections
