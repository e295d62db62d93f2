#pragma once
// A real settings view model for the preferences views, over a real slideshow
// document and a stand-in updater; its choices live in the harness's private
// settings store, emptied when a fixture is made.
#include <QObject>

#include <memory>

namespace framory::test {

class SettingsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* viewModel READ viewModel CONSTANT)
public:
    explicit SettingsFixture(QObject* parent = nullptr);
    ~SettingsFixture() override;

    QObject* viewModel() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace framory::test
