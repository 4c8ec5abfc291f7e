#pragma once

#include <QString>
#include <QWidget>

class CloudflareSection;
class QPushButton;

// The advanced tab: the Cloudflare section and the way to the engine's logs.
class AdvancedSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int formHeight = 440;

    explicit AdvancedSettings(QWidget* parent = nullptr);

    // The folder where the engine keeps each company's log.
    static QString logsFolder();

    CloudflareSection* cloudflare() const { return cloudflare_; }
    QPushButton* showLogsButton() const { return showLogs_; }

private:
    CloudflareSection* cloudflare_ = nullptr;
    QPushButton* showLogs_ = nullptr;
};
