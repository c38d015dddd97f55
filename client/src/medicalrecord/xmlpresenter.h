#pragma once

// Shows a clinical document in the system's browser: the HTML made by the document's own style
// sheet goes into a file of the program's owner-only temporary folder, which lives as long as
// the presenter (its dialog) and at most as long as the program.

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTemporaryFile;
class QWidget;

namespace Zuvelo {

class LoadingDialog;
class XmlTransformer;

class XmlPresenter : public QObject
{
    Q_OBJECT

public:
    // `parent`: the dialog; failures are shown over it.
    explicit XmlPresenter(QObject *parent = nullptr);
    ~XmlPresenter() override;

    void present(const QByteArray &xml);
    QTemporaryFile *createTemporaryHtmlFile(const QByteArray &html);

    // The program's owner-only folder for HTML files and style-sheet work folders, removed at exit.
    static QString temporaryFolder();

private:
    QWidget *parentWidget() const;

    QPointer<LoadingDialog> m_loadingDialog;
    XmlTransformer *m_transformer;
};

} // namespace Zuvelo
