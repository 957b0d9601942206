/*
 * Tests how custom map points are stored, listed and drawn. CustomPointStore keeps the points in a
 * database file under the program's data directory, and CustomPoints ties that store to the
 * CustomPointTableModel grid, to map script calls recorded by MapFixture's page, and to the
 * prompter. The fixture opens the store when it is built. save goes through SavePoint the way the
 * editor does, stored reads one column back in recno order, and pointCalls keeps only the marker
 * show and remove scripts. A point is drawn only on maps that share its stored coordinate system.
 */
#include "custompointmodel.h"
#include "custompoints.h"
#include "custompointstore.h"
#include "mapfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CustomPointsTest : public testing::Test {
protected:
    CustomPointsTest()
    {
        // The store must be open before any save; the default map type is 51地图.
        EXPECT_TRUE(store.Open());
        fixture.config.ditu_combo = u"51地图"_qs;
    }

    // Saves a new point through the editor's path; its GUID.
    QString save(const QString& name, const QString& mapType)
    {
        fixture.config.ditu_combo = mapType;
        PointForm form;
        form.name = name;
        form.lng = u"113.25"_qs;
        form.lat = u"23.125"_qs;
        form.icon = 5;
        EXPECT_TRUE(points.SavePoint(form));
        // SavePoint fills the form's t_guidt, which is how callers learn the new point's key.
        return form.t_guidt;
    }

    QStringList stored(const QString& column) const
    {
        QSqlQuery query(QSqlDatabase::database(CustomPointStore::ConnectionName));
        query.exec(u"select "_qs + column + u" from custompoint order by recno"_qs);
        QStringList values;
        while (query.next()) {
            values << query.value(0).toString();
        }
        return values;
    }

    QStringList pointCalls() const
    {
        QStringList calls;
        for (const QString& script : fixture.page.scripts) {
            // Only marker show and remove scripts count as point calls; other page scripts are
            // ignored.
            if (script.contains(u"T_marker"_qs) || script.contains(u"T_remove"_qs)) {
                calls << script;
            }
        }
        return calls;
    }

    // Declaration order matters here: the directory exists before the fixture and the store use
    // its path, and points takes references to every member above it.
    QTemporaryDir program;
    MapFixture fixture{program.path()};
    CustomPointStore store{program.path()};
    CustomPointTableModel grid;
    CustomPoints points{store, grid, fixture.map, fixture.geo, fixture.prompter, fixture.wait};
};

} // namespace

TEST(CustomPointStore, CreatedWithItsTableWhenMissing)
{
    QTemporaryDir program;
    {
        CustomPointStore points(program.path());
        ASSERT_TRUE(points.Open());
        // Open creates data/UsrCustomPoint_680.db with an 11-column custompoint table. The scope
        // closes this store before a second store opens the existing file.
        EXPECT_TRUE(QFile::exists(program.filePath(u"data/UsrCustomPoint_680.db"_qs)));
        const QSqlRecord columns = QSqlDatabase::database(CustomPointStore::ConnectionName).record(u"custompoint"_qs);
        EXPECT_EQ(columns.count(), 11);
        EXPECT_TRUE(columns.contains(u"GUIDt"_qs));
    }
    CustomPointStore again(program.path());
    EXPECT_TRUE(again.Open());
}

// A point keeps the coordinate system of the map it was taken on: Baidu's, or the one every
// other map shares.
TEST_F(CustomPointsTest, PointsAreDrawnOnlyOnMapsOfTheirSystem)
{
    const QString google = save(u"仓库"_qs, u"51地图"_qs);
    const QString baidu = save(u"油站"_qs, u"百度地图"_qs);
    // A point taken on 51地图 is stored as 谷歌地图, while 百度地图 is stored as itself. xuhao numbers the
    // points 1 and 2 in the order they were saved.
    EXPECT_EQ(stored(u"ditutype"_qs), (QStringList{u"谷歌地图"_qs, u"百度地图"_qs}));
    EXPECT_EQ(stored(u"xuhao"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(pointCalls(), (QStringList{u" T_marker_show(113.25, 23.125, '"_qs + google + u"', '仓库', '', '', 5) ;"_qs,
                                         u" T_marker_show(113.25, 23.125, '"_qs + baidu + u"', '油站', '', '', 5) ;"_qs}));

    // Each map type draws only the point whose system it shares: 谷歌地图V3 and 51地图 both draw the
    // point stored as 谷歌地图. The grid lists both points every time.
    for (const auto& [mapType, shown] : {std::pair{u"百度地图"_qs, baidu}, std::pair{u"谷歌地图V3"_qs, google},
                                         std::pair{u"51地图"_qs, google}}) {
        fixture.page.scripts.clear();
        fixture.config.ditu_combo = mapType;
        points.LoadCustomPoints();
        ASSERT_EQ(pointCalls().size(), 1) << mapType.toStdString();
        EXPECT_TRUE(pointCalls()[0].contains(shown)) << mapType.toStdString();
        EXPECT_EQ(grid.rowCount(), 2);
    }
}

TEST_F(CustomPointsTest, EditingKeepsThePointsMapType)
{
    const QString guid = save(u"仓库"_qs, u"51地图"_qs);
    fixture.config.ditu_combo = u"百度地图"_qs;
    fixture.page.scripts.clear();
    // The editor opens already filled in as an edit. The point keeps its stored map type even
    // though the current map is 百度地图.
    points.EditPoint(0, [&](PointForm& form) {
        EXPECT_TRUE(form.xiugai_flag);
        EXPECT_EQ(form.mapType, u"谷歌地图"_qs);
        EXPECT_EQ(form.t_guidt, guid);
        EXPECT_EQ(form.lng, u"113.25"_qs);
        form.name = u" 新仓库 "_qs;
        form.memo = u"夜间关闭"_qs;
        // The name is saved trimmed. Because the point's system differs from the current map, the
        // edit sends no marker call.
        return points.SavePoint(form);
    });
    EXPECT_EQ(stored(u"ditutype"_qs), QStringList{u"谷歌地图"_qs});
    EXPECT_EQ(stored(u"mingcheng"_qs), QStringList{u"新仓库"_qs});
    EXPECT_EQ(stored(u"GUIDt"_qs), QStringList{guid});
    EXPECT_EQ(grid.record(0).memot, u"夜间关闭"_qs);
    EXPECT_TRUE(pointCalls().isEmpty());
}

// Events run while the editor is open: the grid may be reloaded, or the point deleted.
TEST_F(CustomPointsTest, AnEditSavesTheEditedPointWhateverHappenedMeanwhile)
{
    save(u"B"_qs, u"51地图"_qs);
    // The callback saves "A" and reloads the grid, so the edited "B" moves to row 1. The memo
    // still lands on B, because the save follows the form's GUID, not the row.
    points.EditPoint(0, [&](PointForm& form) {
        save(u"A"_qs, u"51地图"_qs);
        points.LoadCustomPoints();
        form.memo = u"改过"_qs;
        return points.SavePoint(form);
    });
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.record(0).mingcheng, u"A"_qs);
    EXPECT_TRUE(grid.record(0).memot.isEmpty());
    EXPECT_EQ(grid.record(1).memot, u"改过"_qs);

    points.EditPoint(0, [&](PointForm& form) {
        // Deleting the point that is being edited makes its save fail with 保存失败！, leaving only "B"
        // in the grid.
        points.DeletePoints({0});
        return points.SavePoint(form);
    });
    EXPECT_EQ(fixture.prompter.texts(), QStringList{u"保存失败！"_qs});
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST_F(CustomPointsTest, DeletingAnotherMapsPointMakesNoMapCall)
{
    const QString baidu = save(u"油站"_qs, u"百度地图"_qs);
    const QString google = save(u"仓库"_qs, u"51地图"_qs);
    fixture.config.marker_showflag = u"关闭"_qs;
    fixture.page.scripts.clear();
    // Rows are deleted in the order given. Only the point on the current map's system (51地图, from
    // the last save) gets a removal call.
    points.DeletePoints({1, 0});
    EXPECT_TRUE(stored(u"GUIDt"_qs).isEmpty());
    EXPECT_EQ(grid.rowCount(), 0);
    // Removal is sent whether or not points are shown.
    EXPECT_EQ(pointCalls(), QStringList{u" T_removemarkerbyguids('"_qs + google + u"'); "_qs});
    EXPECT_FALSE(pointCalls().join(u'|').contains(baidu));
}

TEST_F(CustomPointsTest, NamesSortWithEqualNamesInTheOrderStored)
{
    save(u"B"_qs, u"51地图"_qs);
    const QString first = save(u"A"_qs, u"51地图"_qs);
    const QString second = save(u"A"_qs, u"51地图"_qs);
    // Names sort ascending, and points with equal names keep their storage order.
    points.LoadCustomPoints();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.record(0).GUIDt, first);
    EXPECT_EQ(grid.record(1).GUIDt, second);
    EXPECT_EQ(grid.record(2).mingcheng, u"B"_qs);
    // Column 0 shows the row's number, here 3 for the third row.
    EXPECT_EQ(grid.cell(2, 0), u"3"_qs);
}

TEST_F(CustomPointsTest, HiddenPointsAreStillListedAndSavedWithoutMapCalls)
{
    fixture.config.marker_showflag = u"关闭"_qs;
    save(u"仓库"_qs, u"51地图"_qs);
    points.LoadCustomPoints();
    // With markers hidden, centering sends no script, but the point is still listed.
    points.CenterPoint({0});
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_TRUE(pointCalls().isEmpty());
    fixture.config.marker_showflag = u"开启"_qs;
    points.CenterPoint({0});
    EXPECT_EQ(pointCalls(), QStringList{u" T_marker_showcenter(113.25, 23.125, '"_qs + grid.record(0).GUIDt + u"') ;"_qs});
}

TEST_F(CustomPointsTest, APickedPointIsEditedAsANewPointAndDroppedOnceSaved)
{
    // The page globals play the part of a marker picked on the map, with its longitude and
    // latitude.
    fixture.page.globals = {{u"marker_existed"_qs, 1}, {u"marker_tmp_Long"_qs, 116.397}, {u"marker_tmp_Lat"_qs, 39.909}};
    fixture.config.ditu_combo = u"百度地图"_qs;
    points.AddPickedPoint([](PointForm& form) {
        EXPECT_FALSE(form.xiugai_flag);
        EXPECT_EQ(form.mapType, u"百度地图"_qs);
        EXPECT_EQ(form.lng, u"116.397"_qs);
        EXPECT_EQ(form.lat, u"39.909"_qs);
        EXPECT_EQ(form.icon, 1);
        // Returning false cancels the editor, so the picked marker is not cleared.
        return false;
    });
    EXPECT_FALSE(fixture.page.scripts.contains(u"\tclear_Marker();"_qs));
    points.AddPickedPoint([&](PointForm& form) { return points.SavePoint(form); });
    // A successful save clears the picked marker as the last script and stores its longitude.
    EXPECT_EQ(fixture.page.scripts.last(), u"\tclear_Marker();"_qs);
    EXPECT_EQ(stored(u"t_long"_qs), QStringList{u"116.397"_qs});
}

TEST_F(CustomPointsTest, AFailedSaveKeepsTheEditorAndTheGrid)
{
    save(u"仓库"_qs, u"51地图"_qs);
    // Closing the connection makes the next save fail, while the grid keeps the row it already
    // had.
    QSqlDatabase::database(CustomPointStore::ConnectionName).close();
    PointForm form;
    form.lng = u"1"_qs;
    form.lat = u"2"_qs;
    EXPECT_FALSE(points.SavePoint(form));
    EXPECT_EQ(fixture.prompter.texts(), QStringList{u"保存失败！"_qs});
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST_F(CustomPointsTest, TheAddressIsFetchedOnlyWhenWanted)
{
    PointForm form;
    form.address = u"旧地址"_qs;
    fixture.prompter.answer(PromptAnswer::No);
    // A No to the question keeps the typed address.
    points.FetchAddress(form);
    EXPECT_EQ(form.address, u"旧地址"_qs);
    // No geocoder here: the address typed stays, and the user hears why nothing came.
    fixture.prompter.answer(PromptAnswer::Yes);
    // With Yes but no geocoder, the address is unchanged and a second prompt explains why.
    points.FetchAddress(form);
    EXPECT_EQ(form.address, u"旧地址"_qs);
    EXPECT_EQ(fixture.prompter.texts(), (QStringList{u"是否自动获取地点信息？"_qs, u"是否自动获取地点信息？"_qs,
                                                     u"未能获取地点信息，请检查地址解析服务的设置！"_qs}));
}

TEST(NewPointGuid, IsARegistryGuidWithoutBracesAndDashes)
{
    const QString guid = CustomPoints::NewPointGuid();
    // The length of 36 is 32 upper-case hex digits plus four underscores in 8-4-4-4-12 groups.
    EXPECT_EQ(guid.size(), 36);
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{12}$"_qs).match(guid).hasMatch()) << guid.toStdString();
    // Two calls give different GUIDs.
    EXPECT_NE(guid, CustomPoints::NewPointGuid());
}
