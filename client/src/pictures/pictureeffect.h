#pragma once

#include <QImage>
#include <QThread>
#include <QTransform>

// Renders the viewer's adjustments on a copy of a picture on a thread of its own: the geometric
// transform first, then sharpening, inversion and brightness with contrast. One object serves
// one rendering; process() waits in a local event loop, so the caller's window keeps painting,
// and hands the result over on the caller's thread.
class PictureEffect : public QThread
{
    Q_OBJECT

public:
    explicit PictureEffect(const QImage &image, QObject *parent = nullptr);
    ~PictureEffect() override;

    void setTransform(const QTransform &transform) { m_transform = transform; }
    void setSharpen(bool sharpen) { m_sharpen = sharpen; }
    void setInvert(bool invert) { m_invert = invert; }
    void setBrightnessContrast(int brightness, double contrast)
    {
        m_brightness = brightness;
        m_contrast = contrast;
    }

    // Starts the thread and returns once processedImage has been emitted.
    void process();

    // The 3x3 sharpening of every inner pixel; border pixels and pictures of two pixels or less in
    // either direction stay as they are.
    static QImage sharpen(const QImage &image);
    // Brightness and contrast in place, on 32-bit pixels; alpha becomes opaque.
    static void brightnessContrast(QImage &image, int brightness, double contrast);
    // The 32-bit format the pixel steps work on: grey, indexed and premultiplied pictures are
    // converted, 32-bit ones kept.
    static QImage toWorkingFormat(const QImage &image);
    // The answers of brightness and contrast for each 8-bit channel value.
    static void brightnessContrastTable(int brightness, double contrast, uchar *table);
    // Maps every channel through `table`, rows split over a few threads; opaque: alpha becomes 255.
    static void applyTable(QImage &image, const uchar *table, bool opaque);

signals:
    void processedImage(QImage &image);

protected:
    void run() override;

private:
    QImage m_image;
    bool m_sharpen = false;
    bool m_invert = false;
    QTransform m_transform;
    int m_brightness = 0;
    double m_contrast = 0;
};
