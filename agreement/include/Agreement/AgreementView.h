#pragma once
// Agreement::AgreementView: the modal dialog that shows the end-user
// agreement text with "Cancel" and "Accept" (Designer form
// forms/AgreementView.ui). Accept ends it accepted; Cancel or closing the
// window rejects it.
#include <QDialog>

#include <memory>

namespace Ui {
class AgreementView;
}

namespace Agreement {

class AgreementView : public QDialog {
    Q_OBJECT
public:
    // The text is read from `path` as UTF-8 up to its first NUL; a file that
    // cannot be read leaves the text empty.
    explicit AgreementView(const QString& path, QWidget* parent = nullptr);
    ~AgreementView() override;

protected slots:
    void buttonClicked();

private:
    std::unique_ptr<Ui::AgreementView> ui_;
};

} // namespace Agreement
