#pragma once

// The questionnaire of an orthodontic e-consultation: the problem and the question, a general
// anamnesis, findings, the treatment so far, the consents and, for a clinic with an image-bank
// account, ten required pictures. It gives the referral window its texts, its checks and its
// pictures.

#include "client/src/kit/hooktable.h"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace Ui {
class OrthoEConsultForm;
}

namespace Zuvelo {

class OrthoEConsultForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ImageSlots = 10;
    // A chosen picture larger than this is refused.
    static constexpr qint64 MaxImageBytes = 50 * 1024 * 1024;

    explicit OrthoEConsultForm(QWidget *parent = nullptr);
    ~OrthoEConsultForm() override;

    // The image-bank account of a clinic (empty: none); the application installs it.
    static void setImageBankAccount(std::function<QString(unsigned clinicId)> account);
    static QString imageBankAccount(unsigned clinicId);

    // The error labels this call showed, in check order; empty when the form is complete.
    QList<QWidget *> validate();
    // The filled slots' contents in slot order.
    QList<QByteArray> images() const;
    bool imageBankEnabled() const { return m_imageBank; }

    QString purposeText() const;
    QString anamnesisText() const;
    QStringList consentTexts() const;

    QString illnessesText() const;
    QString medicationsText() const;
    QString allergiesText() const;
    QString treatmentText() const;
    static QString answerLine(const QLabel *question, const QRadioButton *yes);

    // Chooses a picture for a slot through the file dialog, as "Vali" does.
    void selectImage(int slot);
    void removeImage(int slot);

private:
    struct Slot
    {
        QGroupBox *box;
        QLabel *error;
        QLabel *preview;
        QAbstractButton *choose;
        QAbstractButton *remove;
    };
    QString checkListText(const QGroupBox *box, const QString &heading, const QString &extraHeading,
                          const QPlainTextEdit *extra) const;

    Ui::OrthoEConsultForm *ui;
    bool m_imageBank = false;
    QMap<int, QByteArray> m_images;
    QList<Slot> m_slots;
    // Each choice of a slot counts up, so a late DICOM preview of an earlier choice is dropped.
    QList<int> m_generation;
};

} // namespace Zuvelo
