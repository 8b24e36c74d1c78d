// The camera menu over the synthetic camera's scripted devices: the entries it lists and checks,
// and what a pick does to the grabber.
#include "AppKit/NSMenu.h"
#include "CocoaX/NSUICamMenuController.h"
#include "ControlTestSupport.h"
#include "QuickTime/SequenceGrabberBackend.h"

#include <gtest/gtest.h>

namespace {

using SGCapture::SyntheticDeviceScript;

SyntheticDeviceScript Device(const char* name, std::vector<std::string> inputs)
{
    SyntheticDeviceScript script;
    script.name = name;
    script.inputs = std::move(inputs);
    return script;
}

// Gives the open camera as device name, slash, input index, or "none" when the grabber reports no
// camera. A second device of the same name is told apart by the name, as in "Web Cam #2/0", a
// second input only by the index, as in "Dual/1".
std::string CurrentCamera(QCameraGrabberBase& grabber)
{
    QSGDeviceList::InputIterator it;
    if (!grabber.GetCurrentCamera(it))
        return "none";
    // The name is a Pascal string: byte 0 holds the length and the text starts at byte 1, so the
    // length is passed explicitly and no terminating zero is relied on.
    return std::string(reinterpret_cast<const char*>(it.deviceName + 1), it.deviceName[0]) + "/" +
           std::to_string(it.input);
}

// The camera view's side of a pick: it asks the controller to apply the pick to its grabber.
class CameraView : public QObject {
    Q_OBJECT
public:
    NSUICamMenuController* controller = nullptr;
    QCameraGrabberBase* grabber = nullptr;
    // One answer is added for each action received, so the length of the list also shows that a
    // pick fired the action exactly once.
    QList<bool> answers;

    // Invoked by name through the menu action, hence Q_INVOKABLE. The sender is ignored because
    // the controller itself holds the name of the picked entry; only the grabber has to be handed
    // over.
    Q_INVOKABLE void cameraMenuSelect(QObject*)
    {
        answers.append(controller->changeCameraGrabberDevice(grabber));
    }
};

class CamMenuControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The synthetic camera and its script must be in place before the grabber is opened below,
        // or it would open on other devices.
        SGCapture::SetOnlySyntheticCameraForTesting(true);
        // Two webcams alike, a device with two inputs of one name, the broadcast camera, a
        // camera whose input merely mentions the product, and a name beyond ASCII.
        SGCapture::SetSyntheticScript(
            {Device("Web Cam", {"Camera"}), Device("Web Cam", {"Camera"}),
             Device("Dual", {"In", "In"}), Device("Broadcast", {"Picture (Tessamo)"}),
             Device("Studio", {"Tessamo Feed"}), Device("Caméra", {"Entrée"})});
        // This entry and the separator stand for the part of the menu the controller does not own;
        // they must survive each rebuild.
        mMenu.addItemWithTitle("Open Camera", SEL("openCamera:"), "");
        mSeparator = NSMenuItem::separatorItem();
        mMenu.addItem(mSeparator);
        mController.setCameraMenuSeparator(mSeparator);
        mController.setTarget(&mView);
        mController.setAction(SEL("cameraMenuSelect:"));
        mView.controller = &mController;
        mView.grabber = &mGrabber;
        // A Rect lists top, left, bottom, right, so this is 160 wide and 120 high. A failed ASSERT
        // here skips the test body, while TearDown still runs.
        ASSERT_EQ(mGrabber.OpenInitialize(Rect{0, 0, 120, 160}, k32ARGBPixelFormat, nullptr),
                  noErr);
        ASSERT_EQ(mGrabber.StartRecord(), noErr);
    }
    void TearDown() override
    {
        // The grabber is closed while its scripted devices still exist. The script and the
        // synthetic-only switch outlive the fixture, so both are put back for the tests that
        // follow.
        mGrabber.Close();
        SGCapture::ResetSyntheticScript();
        SGCapture::SetOnlySyntheticCameraForTesting(false);
    }

    QStringList Titles() const
    {
        QStringList titles;
        for (const NSMenuItem* item : mMenu.itemArray())
            titles.append(item->title());
        return titles;
    }
    // Returns a list and not a single title, so that a missing check mark or a second one makes
    // the comparison fail.
    QStringList Checked() const
    {
        QStringList titles;
        for (const NSMenuItem* item : mMenu.itemArray()) {
            if (item->state() == NSOnState)
                titles.append(item->title());
        }
        return titles;
    }
    // Chooses the entry as the user would; the rebuilt menu's old items go at the next pass.
    void Pick(const QString& title)
    {
        // The item is looked up afresh for each pick, because a pick rebuilds the menu and a
        // pointer kept from before could be dangling.
        NSMenuItem* item = mMenu.itemWithTitle(title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        item->activate(QAction::Trigger);
        ControlTest::RunEventPass();
    }

    NSMenu mMenu{"Camera"};
    NSMenuItem* mSeparator = nullptr;
    NSUICamMenuController mController;
    CameraView mView;
    QCameraGrabber mGrabber;
};

TEST_F(CamMenuControllerTest, ListsEveryUsableInputUnderItsOwnTitle)
{
    mController.updateForCameraGrabber(&mGrabber);
    // The two empty titles are separators: the fixture's, then the one below "No Camera". Repeated
    // names are numbered from the second on, at the device or at the input, whichever repeats.
    // "Broadcast" is left out, yet "Studio: Tessamo Feed" stays, so containing the word is not
    // enough to exclude an input.
    EXPECT_EQ(Titles(), QStringList({"Open Camera", "", "No Camera", "", "Web Cam: Camera",
                                     "Web Cam #2: Camera", "Dual: In", "Dual: In #2",
                                     "Studio: Tessamo Feed", QString::fromUtf8("Caméra: Entrée")}));
    EXPECT_EQ(Checked(), QStringList({"Web Cam: Camera"}));
    EXPECT_EQ(mController.cameraDeviceInputName(), "Web Cam: Camera");

    // Rebuilding touches only what follows the separator.
    mController.updateForCameraGrabber(&mGrabber);
    ControlTest::RunEventPass();
    // Ten is the fixture's two items, "No Camera", its separator and six inputs. A rebuild that
    // kept the old entries would give more.
    EXPECT_EQ(mMenu.numberOfItems(), 10);

    // Closed: "No Camera" is the one check mark.
    ASSERT_TRUE(mGrabber.CloseCameraInput());
    mController.updateForCameraGrabber(&mGrabber);
    EXPECT_EQ(Checked(), QStringList({"No Camera"}));
    EXPECT_EQ(mController.cameraDeviceInputName(), "No Camera");
    EXPECT_EQ(mMenu.numberOfItems(), 10);
}

TEST_F(CamMenuControllerTest, InputsOfTheSameNameCanEachBeChosen)
{
    mController.updateForCameraGrabber(&mGrabber);
    struct Step {
        const char* pick;
        bool answer;
        const char* camera;
    };
    // The steps share one grabber and each starts from the camera the last one left, so their
    // order matters: the second "Dual: In" is refused only because the step before has just chosen
    // it.
    const Step steps[] = {
        {"Web Cam #2: Camera", true, "Web Cam #2/0"},
        {"Dual: In #2", true, "Dual/1"},
        {"Dual: In", true, "Dual/0"},
        {"Dual: In", false, "Dual/0"}, // already the camera in use
        {"Web Cam: Camera", true, "Web Cam/0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pick);
        mView.answers.clear();
        Pick(QString::fromUtf8(step.pick));
        EXPECT_EQ(mView.answers, QList<bool>({step.answer}));
        EXPECT_EQ(CurrentCamera(mGrabber), step.camera);
        EXPECT_EQ(Checked(), QStringList({QString::fromUtf8(step.pick)}));
    }
}

TEST_F(CamMenuControllerTest, NoCameraClosesAndStopsAutoOpenAndAPickOpensAgain)
{
    mController.updateForCameraGrabber(&mGrabber);
    Pick("No Camera");
    EXPECT_EQ(mView.answers, QList<bool>({true}));
    EXPECT_FALSE(mGrabber.IsCameraOpen());
    EXPECT_FALSE(mGrabber.GetAutoOpenCameraPluggedIn());
    // Idle is the call in which auto-open could reopen a camera, so the closed state is checked
    // again after it.
    EXPECT_EQ(mGrabber.Idle(), noErr);
    EXPECT_FALSE(mGrabber.IsCameraOpen()); // auto-open does not bring it back
    EXPECT_EQ(Checked(), QStringList({"No Camera"}));

    // Picking while closed opens the default camera, then switches to the one picked.
    Pick(QString::fromUtf8("Caméra: Entrée"));
    // The answers were not cleared after the first pick, so the list holds one for "No Camera" and
    // one for this pick.
    EXPECT_EQ(mView.answers, QList<bool>({true, true}));
    EXPECT_TRUE(mGrabber.IsCameraOpen());
    EXPECT_EQ(CurrentCamera(mGrabber), "Caméra/0");
    EXPECT_EQ(Checked(), QStringList({QString::fromUtf8("Caméra: Entrée")}));
    EXPECT_EQ(mGrabber.Idle(), noErr); // recording
}

TEST_F(CamMenuControllerTest, MissingOutletsAndUnknownPicksAreReported)
{
    ControlTest::LogWatch log;
    NSUICamMenuController lone;
    lone.awakeFromNib();
    lone.updateForCameraGrabber(&mGrabber); // no separator: nothing happens
    EXPECT_TRUE(log.contains(" code : mCameraMenuSeparator"));
    // The name is a null string here, not "No Camera": without a separator the update stops before
    // choosing any entry.
    EXPECT_TRUE(lone.cameraDeviceInputName().isNull());
    EXPECT_TRUE(log.contains("_cameraDeviceInputName"));
    EXPECT_FALSE(lone.changeCameraGrabberDevice(&mGrabber));

    mController.updateForCameraGrabber(&mGrabber);
    // A name that matches no entry makes the change fail and leaves the running camera alone.
    mController.setCameraDeviceInputName("Gone: Camera");
    EXPECT_FALSE(mController.changeCameraGrabberDevice(&mGrabber));
    EXPECT_EQ(CurrentCamera(mGrabber), "Web Cam/0");

    EXPECT_TRUE(mController.useNextCameraGrabberDevice(&mGrabber));
    EXPECT_EQ(Checked(), QStringList({"Web Cam #2: Camera"}));
    EXPECT_TRUE(mController.usePrevCameraGrabberDevice(&mGrabber));
    // Already at the first camera, so stepping back answers false and does not wrap round to the
    // last one.
    EXPECT_FALSE(mController.usePrevCameraGrabberDevice(&mGrabber));
    EXPECT_EQ(Checked(), QStringList({"Web Cam: Camera"}));
}

} // namespace

#include "NSUICamMenuControllerTest.moc"
