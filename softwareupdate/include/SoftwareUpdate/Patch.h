#pragma once
// SoftwareUpdate::Patch: the release an appcast offers, as it travels from
// the update manager to the update controller and dialogs. A value; the
// appcast reader fills it, everyone else reads it.
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace SoftwareUpdate {

class Patch {
    Q_GADGET
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QStringList descriptions READ descriptions)
    Q_PROPERTY(QDateTime date READ date)
    Q_PROPERTY(QString version READ version)
    Q_PROPERTY(bool manual READ isManual)
    Q_PROPERTY(QString manualUrl READ manualUrl)
    Q_PROPERTY(QString autoUrl READ autoUrl)
    Q_PROPERTY(QString compression READ compression)
    Q_PROPERTY(QString hash READ hash)
    Q_PROPERTY(QString minimumSystemVersion READ minimumSystemVersion)
public:
    // The item's "title".
    const QString& title() const { return title_; }
    // Release notes of the offered item and of every older item still newer
    // than the installed version, newest first.
    const QStringList& descriptions() const { return descriptions_; }
    // The item's "pubDate"; null when absent or not RFC 2822.
    const QDateTime& date() const { return date_; }
    const QString& version() const { return version_; }
    // The update is installed by hand from manualUrl.
    bool isManual() const { return manual_; }
    const QString& manualUrl() const { return manualUrl_; }
    // The archive's address; empty when the item offers none.
    const QString& autoUrl() const { return autoUrl_; }
    // "lzma" (7z) or "zip".
    const QString& compression() const { return compression_; }
    // The archive's MD5 as the appcast writes it.
    const QString& hash() const { return hash_; }
    const QString& minimumSystemVersion() const { return minimumSystemVersion_; }

    bool isEmpty() const { return version_.isEmpty(); }

private:
    friend struct AppcastReader;

    QString title_;
    QStringList descriptions_;
    QDateTime date_;
    QString version_;
    bool manual_ = false;
    QString manualUrl_;
    QString autoUrl_;
    QString compression_;
    QString hash_;
    QString minimumSystemVersion_;
};

} // namespace SoftwareUpdate

Q_DECLARE_METATYPE(SoftwareUpdate::Patch)
