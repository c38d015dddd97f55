#pragma once

// The panel of the endodontic mode: the tooth's detailed chart with its tools, the canal table
// and save and cancel. Both working copies reach the tooth record only on saving.

#include <QWidget>

class EndoModel;
class EndoScene;

namespace Data {
class Tooth;
}

namespace Ui {
class EndoWidget;
}

class EndoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EndoWidget(QWidget *parent = nullptr);
    ~EndoWidget() override;

    EndoModel *model() const { return m_model; }
    EndoScene *scene() const { return m_scene; }
    Ui::EndoWidget *form() const { return ui; }

signals:
    void updateEndoWidget();
    void dataChanged(uchar objectId, uchar groupId, uchar sideId);

public slots:
    void showWidget(Data::Tooth *tooth);
    void on_buttonSave_clicked();
    void on_buttonCancel_clicked();
    void showWarning(const QString &msg);

protected:
    // Return or Enter that no part of the panel took (on the canal table, on a tool) goes no
    // further: the card around it would press its default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void leave();
    void fitTable();

    EndoModel *m_model;
    EndoScene *m_scene;
    Ui::EndoWidget *ui;
};
