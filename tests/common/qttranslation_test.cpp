#include "qttranslation.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What a dispatcher meets of Qt's own texts: the buttons of every question and the line edits' menu.
QStringList qtTexts()
{
    QMessageBox box(QMessageBox::Question, u"提示"_qs, u"确定要退出吗？"_qs,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    QStringList texts;
    for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
        texts.append(box.button(button)->text());
    }
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Without the shortcut that follows a tab.
            texts.append(action->text().section(u'\t', 0, 0));
        }
    }
    return texts;
}

// The program's translation, taken from beside the program when it is there and from Qt's own
// folder otherwise, puts those texts into Chinese until it ends.
TEST(QtTranslation, QtsOwnTextsAreChineseWhileTheTranslationLives)
{
    const QStringList english = qtTexts();
    ASSERT_EQ(english.value(0), u"&Yes"_qs);
    const QStringList chinese = {u"是(&Y)"_qs, u"否(&N)"_qs, u"确定"_qs, u"取消"_qs, u"撤消(&U)"_qs, u"重做(&R)"_qs,
                                 u"剪切(&T)"_qs, u"复制(&C)"_qs, u"粘贴(&P)"_qs, u"删除"_qs, u"全选"_qs};

    QTemporaryDir beside;
    ASSERT_TRUE(QDir(beside.path()).mkdir(u"translations"_qs));
    const QString copy = beside.filePath(u"translations/qtbase_zh_CN.qm"_qs);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVA_QT_TRANSLATION), copy));
    QTemporaryDir without;
    const struct {
        const char* where;
        QString programDirectory;
        QString loaded;
    } cases[] = {
        {"beside the program", beside.path(), copy},
        {"Qt's own folder", without.path(), QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        {
            const QtTranslation translation(c.programDirectory);
            EXPECT_EQ(QFileInfo(translation.file()).canonicalFilePath(), QFileInfo(c.loaded).canonicalFilePath());
            EXPECT_EQ(qtTexts(), chinese);
        }
        EXPECT_EQ(qtTexts(), english);
    }
}

} // namespace
