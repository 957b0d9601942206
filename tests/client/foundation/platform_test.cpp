/*
 * Exercises desktop helpers inside a live QApplication. These are ClearMemory, the waits that keep
 * Qt events running (EventLoopWait and HeldInputWait), QtPrompter's message boxes and save dialog,
 * looping sound playback, and skins read from a folder of style sheets. A prompting call blocks in
 * its own loop until its box closes, so tests that need a modal box or dialog drive it from
 * single-shot timers.
 */
#include "clearmemory.h"
#include "heldinputwait.h"
#include "pumpuntil.h"
#include "pumpwait.h"
#include "qtprompter.h"
#include "skins.h"
#include "sound.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ClearMemory, LetsPendingEventsRun)
{
    bool ran = false;
    // A zero-delay timer fires only when events are processed, so ran shows that ClearMemory pumps
    // the queue.
    QTimer::singleShot(0, [&] { ran = true; });
    ClearMemory();
    EXPECT_TRUE(ran);
}

TEST(PumpWait, WaitsUntilTheConditionOrTheTimeWhileEventsRun)
{
    EventLoopWait wait;
    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition turns true after about 10 ms, so waitUntil must return true long before its 5
    // s limit.
    EXPECT_TRUE(wait.waitUntil([&] { return ran; }, 5000));
    EXPECT_LT(elapsed.elapsed(), 1000);

    elapsed.restart();
    // A plain wait must last close to its full 60 ms. A condition that never holds makes waitUntil
    // return false once its 30 ms are up.
    wait.wait(60);
    EXPECT_GE(elapsed.elapsed(), 55);
    EXPECT_FALSE(wait.waitUntil([] { return false; }, 30));

    bool pumped = false;
    QTimer::singleShot(0, [&] { pumped = true; });
    // pump runs the pending events once without waiting.
    wait.pump();
    EXPECT_TRUE(pumped);
}

TEST(HeldInputWait, DropsUserInputWhileItWaitsAndOnlyThen)
{
    EventLoopWait loop;
    HeldInputWait wait(loop);
    QLineEdit box;
    box.show();
    QWidget window;
    window.show();
    // Sends a key press straight to the line edit, where a user's keystroke would arrive.
    auto type = [&](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&box, &press);
    };
    int ticks = 0;
    QTimer timer;
    // Every tick types a letter and clicks the edit. All of it arrives during the wait, so all of
    // it must be dropped, leaving the text empty.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        type(Qt::Key_A, u"a"_qs);
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&box, &click);
    });
    timer.start(5);
    wait.waitUntil([&] { return ticks >= 5; }, 5000);
    wait.pump();
    timer.stop();
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(box.text(), QString());
    // The program closing its own windows is no user input.
    EXPECT_TRUE(window.close());

    // Once the wait has returned, input reaches the box again, and no override cursor is left
    // behind.
    type(Qt::Key_B, u"b"_qs);
    EXPECT_EQ(box.text(), u"b"_qs);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtPrompter, NoticesWaitForNobodyAndKeepOneBoxPerKeyOverTheWorkingWindow)
{
    QWidget window;
    window.show();
    QtPrompter prompter(&window);
    // Two notices share key 10, so the second takes over the first one's box. Key 13 gets a box of
    // its own, which leaves two boxes.
    prompter.notice(u"10"_qs, u"first"_qs, u"注意"_qs, PromptIcon::Information);
    prompter.notice(u"10"_qs, u"second"_qs, u"注意"_qs, PromptIcon::Information);
    prompter.notice(u"13"_qs, u"other"_qs, u"注意"_qs, PromptIcon::Information);
    QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 2);
    QStringList texts;
    for (const QMessageBox* box : std::as_const(boxes)) {
        texts << box->text();
        EXPECT_TRUE(box->isVisible());
        // Notices are not modal, so the caller never waits on them.
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->windowTitle(), u"注意"_qs);
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{u"other"_qs, u"second"_qs}));

    // A box that has the focus is no parent: closing it must not take the next box along.
    boxes.first()->activateWindow();
    // PumpUntil runs events for up to 2 s until the first box has become the active window.
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == boxes.first(); }, 2000));
    prompter.notice(u"14"_qs, u"sms"_qs, u"注意"_qs, PromptIcon::Information);
    // Even with a box active, the new notice becomes a direct child of the window, which makes
    // three.
    EXPECT_EQ(window.findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly).size(), 3);

    // An open dialog is where the user works: boxes belong to it.
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    prompter.notice(u"16"_qs, u"call"_qs, u"注意"_qs, PromptIcon::Information);
    // With a modal dialog shown, the notice is parented to the dialog instead of the window.
    EXPECT_EQ(dialog.findChildren<QMessageBox*>().size(), 1);
}

// A box that comes while another is open (the server's answer to what the user just did) goes
// below it: neither hides the other.
TEST(QtPrompter, BoxesThatMeetDoNotHideEachOther)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QtPrompter prompter(&window);
    QRect first;
    QRect second;
    QRect notice;
    // The first messageBox call blocks in its own loop, and this timer runs inside that loop. It
    // records the open box, raises a notice, then opens a second box, which a nested timer closes.
    QTimer::singleShot(50, [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        first = open->frameGeometry();
        prompter.notice(u"13"_qs, u"服务器已收到用户的短信发送请求"_qs, u"注意"_qs, PromptIcon::Information);
        for (const QMessageBox* box : window.findChildren<QMessageBox*>()) {
            if (box->text().startsWith(u"服务器"_qs)) {
                notice = box->frameGeometry();
            }
        }
        QTimer::singleShot(50, [&] {
            auto* nested = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(nested, nullptr);
            second = nested->frameGeometry();
            nested->done(QMessageBox::Ok);
        });
        prompter.messageBox(u"第二个"_qs, u"提示"_qs, PromptIcon::Information, PromptButtons::Ok);
        // The outer box is closed only after the nested call returns, which ends the first
        // messageBox call.
        open->done(QMessageBox::Ok);
    });
    prompter.messageBox(u"短信已发送！"_qs, u"提示"_qs, PromptIcon::Information, PromptButtons::Ok);
    ASSERT_FALSE(first.isEmpty());
    // The first box, the notice and the second box are compared pairwise, and no two may overlap.
    EXPECT_FALSE(first.intersects(notice)) << "the notice";
    EXPECT_FALSE(first.intersects(second)) << "the second box";
    EXPECT_FALSE(notice.intersects(second)) << "the second box and the notice";
}

TEST(QtPrompter, SaveDialogTellsWhichFilterWasChosenWhateverItsBlanks)
{
    QTemporaryDir directory;
    QWidget window;
    window.show();
    QtPrompter prompter(&window);
    // The dialog shows "文本文件 (*.txt)" for "文本文件   (*.txt)".
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The filter is chosen from the dialog's own listing, and accept is invoked by name
        // through the meta-object system.
        dialog->selectNameFilter(dialog->nameFilters().value(1));
        dialog->selectFile(directory.filePath(u"grid.txt"_qs));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Double semicolons separate the filters, and each has several blanks before its pattern.
    // saveFile must still report index 1 of this text.
    const Prompter::SaveChoice choice =
        prompter.saveFile(u"导出为"_qs, directory.path(), u"Excel文件   (*.xlsx);;文本文件   (*.txt);;网页文件   (*.html)"_qs);
    EXPECT_EQ(choice.filterIndex, 1);
    EXPECT_EQ(choice.fileName, directory.filePath(u"grid.txt"_qs));
}

TEST(Sound, LoopsAnExistingFileUntilStopped)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(u"warn.wav"_qs);
    // ORVA_WARN_WAV is a path macro. The file is copied so the test plays a file in its own
    // folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVA_WARN_WAV), wave));

    // A missing file leaves the sound off. A second StopSound also leaves it off.
    PlaySoundLoop(dir.filePath(u"missing.wav"_qs));
    EXPECT_FALSE(SoundOn());
    PlaySoundLoop(wave);
    EXPECT_TRUE(SoundOn());
    StopSound();
    EXPECT_FALSE(SoundOn());
    StopSound();
    EXPECT_FALSE(SoundOn());
}

TEST(Skins, AreTheStyleSheetsOfTheSkinsFolder)
{
    QTemporaryDir directory;
    const QString skins = directory.filePath(u"skins"_qs);
    ASSERT_TRUE(QDir().mkpath(skins));
    // One sheet has a caption in a leading comment, and the other is empty.
    for (const auto& [name, sheet] : {std::pair{u"night"_qs, "/* 名称：夜间 */\nQWidget { color: white; }"}, std::pair{u"day"_qs, ""}}) {
        QFile file(skins + u'/' + name + u".qss"_qs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sheet);
    }
    // The names are the base names of the .qss files, listed day then night although they were
    // written in the other order.
    EXPECT_EQ(SkinNames(skins), (QStringList{u"day"_qs, u"night"_qs}));
    EXPECT_EQ(SkinCaption(skins, u"night"_qs), u"夜间"_qs);
    // The name stands in as the caption when the sheet has none.
    EXPECT_EQ(SkinCaption(skins, u"day"_qs), u"day"_qs) << "a sheet without a caption is shown by its name";

    // Blanks around the name are trimmed before the sheet is looked up and applied.
    EXPECT_TRUE(ApplySkin(skins, u" night "_qs));
    EXPECT_EQ(qApp->styleSheet(), u"/* 名称：夜间 */\nQWidget { color: white; }"_qs);
    // Empty, blank, unknown and parent-stepping names are all refused, and the applied sheet stays
    // unchanged.
    for (const QString& name : {u""_qs, u"  "_qs, u"missing"_qs, u"../skins/night"_qs}) {
        EXPECT_FALSE(ApplySkin(skins, name)) << name.toStdString();
    }
    EXPECT_EQ(qApp->styleSheet(), u"/* 名称：夜间 */\nQWidget { color: white; }"_qs);
    // The empty sheet applies and clears the application's style sheet.
    EXPECT_TRUE(ApplySkin(skins, u"day"_qs));
    EXPECT_EQ(qApp->styleSheet(), QString());
}

TEST(Skins, TheProgramShipsSeveralLooksWithItsDefault)
{
    // ORVA_SKINS is a path macro naming the skins folder that ships with the program.
    const QStringList shipped = SkinNames(QStringLiteral(ORVA_SKINS));
    EXPECT_GE(shipped.size(), 2);
    EXPECT_TRUE(shipped.contains(u"default"_qs));
}

} // namespace
