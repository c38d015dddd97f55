#pragma once

#include <QTableView>

// A table view whose rows are as high as its font needs.
class TableView : public QTableView
{
    Q_OBJECT

public:
    explicit TableView(QWidget *parent = nullptr);
};
