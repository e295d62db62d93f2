// Agreement::AgreementView: the agreement text between two buttons.
#include "Agreement/AgreementView.h"

#include "ui_AgreementView.h"

#include <QFile>

namespace Agreement {

AgreementView::AgreementView(const QString& path, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AgreementView>())
{
    ui_->setupUi(this);
    connect(ui_->acceptButton, &QPushButton::clicked, this, &AgreementView::buttonClicked);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &AgreementView::buttonClicked);

    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QByteArray bytes = file.readAll();
        // The text ends at its first NUL, as a C string would.
        const int end = bytes.indexOf('\0');
        ui_->agreementText->setText(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
    }
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
}

AgreementView::~AgreementView() = default;

void AgreementView::buttonClicked()
{
    if (sender() == ui_->acceptButton)
        accept();
    else
        reject();
}

} // namespace Agreement
