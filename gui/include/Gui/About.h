#pragma once
// Gui::About: what the About window shows (name, version, year, company),
// read from the application object when asked.
#include <QMetaType>
#include <QString>

namespace Gui {

class About {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString years READ years CONSTANT)
    Q_PROPERTY(QString company READ company CONSTANT)
    Q_PROPERTY(QString stage READ stage CONSTANT)
public:
    QString name() const;
    // The application version, followed by " " and the stage when there is one.
    QString version() const;
    // This year, e.g. "2026".
    QString years() const;
    // The stored company, else the application's organization name.
    QString company() const;
    QString stage() const { return stage_; }

    void setCompany(const QString& company) { company_ = company; }
    void setStage(const QString& stage) { stage_ = stage; }

private:
    QString company_;
    QString stage_;
};

} // namespace Gui

Q_DECLARE_METATYPE(Gui::About)
