#pragma once

// One alternative of a textual plan: what is done, how the result is kept, duration and cost.

#include <QWidget>

class FavoriteEdit;

class TreatmentVariantWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TreatmentVariantWidget(QWidget *parent = nullptr);

    FavoriteEdit *description() const { return m_description; }
    FavoriteEdit *care() const { return m_care; }
    FavoriteEdit *summary() const { return m_summary; }

private:
    FavoriteEdit *m_description;
    FavoriteEdit *m_care;
    FavoriteEdit *m_summary;
};
