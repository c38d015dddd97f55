#pragma once

#include <QPointer>
#include <QWidget>

class FavoriteModel;
class QDataWidgetMapper;

namespace Ui {
class FavoriteEdit;
}

// The tool window in which the phrases of one type are listed, added, changed and deleted.
class FavoritePopup : public QWidget
{
    Q_OBJECT

public:
    FavoritePopup(FavoriteModel *model, QWidget *parent = nullptr);
    ~FavoritePopup() override;

    QDataWidgetMapper *mapper() const;

public slots:
    void clickOnIndex(const QModelIndex &index);
    void on_buttonAdd_clicked();
    void on_buttonDelete_clicked();
    void addFavorite();
    void undoFavorite();
    void saveFavorite();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setEditing(bool editing);

    Ui::FavoriteEdit *ui;
    QPointer<FavoriteModel> m_model;
    QDataWidgetMapper *m_mapper;
};
