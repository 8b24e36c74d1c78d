// The image view as a picture well: only an editable, enabled view takes drops; a dropped
// picture file or picture data becomes its image and sends the action once; a drop without a
// readable picture changes nothing.
#include "AppKit/NSImageView.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Counts how often the view's action arrives. Q_INVOKABLE puts the method into the meta-object,
// where Qt can find it by name.
class WellHearer : public QObject {
    Q_OBJECT
public:
    int heard = 0;
    Q_INVOKABLE void wellChanged(QObject*) { ++heard; }
};

// Plays a drop in Qt's order: the enter event first, and the drop event only if the enter was
// accepted. Qt creates both events ignored, so true means that the view accepted each one
// explicitly.
bool Drop(NSImageView& view, QMimeData& data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &drop);
    return drop.isAccepted();
}

TEST(NSImageViewTest, AnEditableWellTakesDroppedPictures)
{
    WellHearer hearer;
    NSImageView well;
    well.setFrame(NSMakeRect(0, 0, 40, 30));
    well.setTarget(&hearer);
    well.setAction(SEL("wellChanged:"));

    QImage red(8, 6, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QMimeData pixels;
    pixels.setImageData(red);
    EXPECT_FALSE(Drop(well, pixels)) << "not editable";
    EXPECT_EQ(well.image(), nullptr);

    well.setEditable(true);
    ASSERT_TRUE(Drop(well, pixels));
    ASSERT_NE(well.image(), nullptr);
    EXPECT_EQ(well.image()->size().width, 8);
    // One, not two: the refused drop before setEditable sent nothing.
    EXPECT_EQ(hearer.heard, 1);

    const std::string folder = TessamoTest::MakeTempFolder("imageview");
    const QString path = QString::fromStdString(folder + "/blue.png");
    QImage blue(12, 9, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path, "PNG"));
    QMimeData file;
    // The missing file stands first, so the view has to pass over a URL it cannot read and go on
    // to the next. The width changing from 8 to 12 shows that blue.png was taken, and the count
    // rises by one for the drop, not for each URL.
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder + "/missing.png")),
                  QUrl::fromLocalFile(path)});
    ASSERT_TRUE(Drop(well, file));
    EXPECT_EQ(well.image()->size().width, 12);
    EXPECT_EQ(hearer.heard, 2);

    // Text, or a file that is no picture: refused, nothing changes.
    const QString text = QString::fromStdString(folder + "/note.txt");
    QFile note(text);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not a picture");
    note.close();
    QMimeData notPicture;
    notPicture.setUrls({QUrl::fromLocalFile(text)});
    EXPECT_FALSE(Drop(well, notPicture));
    QMimeData plain;
    plain.setText("hello");
    EXPECT_FALSE(Drop(well, plain));
    EXPECT_EQ(well.image()->size().width, 12);
    EXPECT_EQ(hearer.heard, 2);

    well.setEnabled(false);
    // The same pixels were accepted earlier and the well is still editable, so only the disabled
    // state can cause this refusal.
    EXPECT_FALSE(Drop(well, pixels));
}

} // namespace

#include "NSImageViewTest.moc"
