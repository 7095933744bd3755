/*
 * Checks how the preferences are written to XML, read back and repaired when the XML is damaged,
 * incomplete or out of range. Two routes lead into a snapshot: applyXml parses a fragment with
 * Qt's DOM and hands it to NaSettingsFile::apply, while the tests that need a real file write one
 * into a temporary folder and call NaSettingsFile::load. Both start from defaults(), so a field
 * that the XML does not set shows its default or its fallback. For the way out, save and build
 * turn a snapshot into text, which is loaded again or searched for exact pieces.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

#include "app/NaAppSettings.h"
#include "app/NaSettingsFile.h"
#include "support/NaDiskFailures.h"

namespace {

// The argument becomes render.threadNum, so a fixed 4 keeps the expected values the same on any
// number of processors.
NaAppSettings defaults() {
    NaAppSettings s;
    s.resetToDefaults(4);
    return s;
}

// Applies a file whose root holds `body`.
NaAppSettings applyXml(const QString& body, bool versionChanged = false) {
    QDomDocument doc;
    const QString text = QStringLiteral("<?xml version=\"1.0\"?><ApplicationState>") + body +
                         QStringLiteral("</ApplicationState>");
    // This has to be EXPECT: the function returns a value, and gtest's ASSERT macros only work in
    // functions returning void. After a parse error the test therefore goes on with a document
    // that holds no settings, and the printed text shows why.
    EXPECT_TRUE(doc.setContent(text)) << text.toStdString();
    // Fields that `body` does not mention keep these values, which is what the tests of missing
    // elements compare against.
    NaAppSettings s = defaults();
    NaSettingsFile::apply(doc, s, versionChanged);
    return s;
}

// A snapshot that differs from the defaults in every group.
NaAppSettings changedSnapshot() {
    // The values must lie inside the ranges that reading enforces, or the round trip would change
    // them: controlPointSize, for example, is capped at 15 and arcDivAngle at 180. A value added
    // here needs the same care.
    NaAppSettings s = defaults();
    s.display.drawBackFace = false;
    s.display.wireFrame = true;
    s.display.perspective = true;
    s.display.perspectiveAngle = 35;
    s.display.viewMode = 1;
    s.display.backgroundColor[0] = 0.5f;
    s.display.showImplicitSurface = false;
    s.edit.moveMode = 7;
    // The real numbers in this snapshot are short binary fractions such as 0.25, -1.5 and 99.5.
    // Decimal text can hold them exactly, so the round trip can be compared with == instead of a
    // tolerance.
    s.edit.moveIndicateDirection = {0.25, -1.5, 3};
    s.edit.pivotEnd = {1, 2, 3};
    s.edit.restrictLength = true;
    s.edit.restrictLengthValue = 2.5;
    s.edit.rotateMode = 13;
    s.edit.positionOnFigure = false;
    s.edit.positionOnPlane = false;
    s.edit.positionOnCursor = true;
    s.edit.positionOnCursorOption = 2;
    s.edit.gridSize = 2.25;
    s.edit.gridNumber = 40;
    s.edit.editLightRotateY = -30.5;
    s.edit.synchronousDrawing = false;
    s.edit.elementsPerPass = 1234;
    s.edit.controlPointSize = 11;
    s.edit.miniViewCount = 3;
    s.edit.selectedControlPointColor = naRGB(1, 2, 3);
    s.edit.figureFrameColor = naRGB(4, 5, 6);
    s.app.pointSize = 17;
    s.app.pointRect = true;
    s.app.arcDivAngle = 45;
    s.app.cursorCenter[1] = 1.5f;
    s.app.drawingAreaMax[2] = 99.5f;
    s.app.autoSave = false;
    s.app.autoSaveInterval = 7;
    s.app.autoSaveFileCount = 9;
    s.app.axisColorZ = naRGB(10, 20, 30);
    s.document.historyUnlimited = false;
    s.document.historyMax = 33;
    s.document.voxelSize = 1.5;
    s.document.savePreview = false;
    s.render.editingLight = false;  // restored as written
    s.render.globalIllumination = true;
    s.render.irradianceCacheSize = 12345;
    s.render.ambientColor = naRGB(7, 8, 9);
    s.render.threadNum = 3;
    s.render.fog = true;
    s.render.caustics = false;
    s.render.causticsPrecision = 4;
    s.render.indirectLightPower = 0.75f;
    s.render.changeTransparencyStrength = 0.25f;
    s.windows.renderWindowShown = true;
    s.windows.renderWindowMaximized = false;
    // The rectangle is 400 x 300 on purpose. A bottom edge lost on the way would be filled in as
    // top + 240 = 260, not 320, and the comparison would show it.
    s.windows.hasRenderWindowRect = true;
    s.windows.renderLeft = 10;
    s.windows.renderTop = 20;
    s.windows.renderRight = 410;
    s.windows.renderBottom = 320;
    s.windows.materialListPreview = false;
    s.windows.setupMaterialExpanded = true;
    s.windows.fullAnimationExpanded = false;
    NaCameraWindowState c;
    // The file holds the identifier relative to 0x0FFFFC16, here 5. The offset must not be 0,
    // because an entry with ID 0 is skipped on reading.
    c.paneId = 0x0FFFFC16 + 5;
    c.eyeDirection[0] = 12.5;
    c.wireFrame = true;
    c.drawSelection = false;
    c.perspective = true;
    s.cameraWindows.push_back(c);
    return s;
}

}  // namespace

// Saves a snapshot and loads it into a second one that starts from the defaults. A preference that
// the writer or the reader forgets stays at its default there and differs from what was written.
// The groups are compared one by one, so a failure names the group.
TEST(SettingsFile, EveryWrittenPreferenceComesBack) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Velmora.xml");
    const NaAppSettings written = changedSnapshot();
    ASSERT_TRUE(NaSettingsFile::save(path, written));

    NaAppSettings read = defaults();
    ASSERT_EQ(NaSettingsFile::load(path, read, false), NaSettingsFile::LoadResult::Loaded);
    // The background colour goes through the file's 0..255 components.
    EXPECT_NEAR(read.display.backgroundColor[0], 128.0 / 255.0, 1e-6);
    // 0.5 is stored as 128 and comes back as 128 / 255, about 0.50196, which == would reject. With
    // the component checked above and then copied over, the rest of the group can still be
    // compared exactly.
    read.display.backgroundColor[0] = written.display.backgroundColor[0];
    EXPECT_TRUE(read.display == written.display);
    EXPECT_TRUE(read.edit == written.edit);
    EXPECT_TRUE(read.app == written.app);
    EXPECT_TRUE(read.document == written.document);
    EXPECT_TRUE(read.render == written.render);
    EXPECT_TRUE(read.windows == written.windows);
    EXPECT_TRUE(read.cameraWindows == written.cameraWindows);
}

// Pins the spelling of the element names, odd ones included: "EdittingLight", "ArroundPivot" and
// "GrobalIllumination" are also the names the reading tests feed in. A name respelled in the
// writer alone would make that setting fall back to its default on the next load.
TEST(SettingsFile, WrittenLayoutUsesTheFileNames) {
    const QByteArray bytes = NaSettingsFile::build(defaults());
    // The text is compared from its first byte, so it also fixes that no line break or indentation
    // stands between the declaration, the root and its first child.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?><ApplicationState><SaveState>"));
    // Several pieces run across neighbouring elements, such as ArroundPivot directly followed by
    // Start, so they fix the order of the elements as well as their values.
    for (const char* needle :
         {"<EdittingLight valid=\"true\">", "<ArroundPivot><Start x=\"0\" y=\"0\" z=\"0\"/>",
          "<Position left=\"0\" right=\"320\" top=\"0\" bottom=\"240\"/>",
          "<GrobalIllumination valid=\"false\">", "<DrawingNumberAtOnce>3000</DrawingNumberAtOnce>",
          "<Selection red=\"0\" green=\"128\" blue=\"255\"/>", "<VoxelSize>2.000000</VoxelSize>",
          "<CommandHistory infinite=\"true\"><MaxNumber>20</MaxNumber>"})
        EXPECT_TRUE(bytes.contains(needle)) << needle;
    // No mini views: no CameraWindows element at all.
    EXPECT_FALSE(bytes.contains("CameraWindows"));
}

// Tells apart a file that does not exist, which is normal on a first start, and one that exists
// but cannot be parsed, which also comes with a message.
TEST(SettingsFile, MissingOrBrokenFileLeavesTheDefaults) {
    QTemporaryDir dir;
    const NaAppSettings d = defaults();

    NaAppSettings s = d;
    // Both flags are set to the opposite of what load must leave behind. A missing file is thus
    // shown to reset these two pane states, not merely to leave the snapshot alone.
    s.windows.setupMaterialExpanded = true;
    s.windows.fullAnimationExpanded = false;
    EXPECT_EQ(NaSettingsFile::load(dir.path() + QStringLiteral("/none.xml"), s, false),
              NaSettingsFile::LoadResult::NoFile);
    EXPECT_FALSE(s.windows.setupMaterialExpanded);
    EXPECT_TRUE(s.windows.fullAnimationExpanded);

    // An empty file, one cut off inside a tag, and bytes that are no XML. The empty one matters
    // because it exists: the answer must be Unreadable and not NoFile.
    for (const QByteArray& content : {QByteArray(), QByteArray("<?xml version=\"1.0\"?><Applic"),
                                      QByteArray("\xff\xfe garbage")}) {
        const QString path = dir.path() + QStringLiteral("/broken.xml");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // QFile buffers what is written, so the file has to be closed before load opens the same
        // path, or it could find fewer bytes.
        f.close();
        NaAppSettings b = d;
        QString why;
        EXPECT_EQ(NaSettingsFile::load(path, b, false, &why),
                  NaSettingsFile::LoadResult::Unreadable);
        EXPECT_EQ(why, QStringLiteral("ファイルが壊れています。"));
        EXPECT_TRUE(b == d);
    }
}

// Where the settings could not be kept is known before anything is written: a read-only file, a
// folder on the way that is a file (XDG_CONFIG_HOME naming a file), a folder the user may not
// write into (a read-only home). Where the folders are only missing, the writer makes them.
TEST(SettingsFile, WhereTheSettingsCannotBeKeptIsToldWithTheReason) {
    QTemporaryDir dir;
    const QString base = dir.path();
    // The QFile is destroyed when the lambda returns, which flushes and closes it. The files are
    // made before any permissions are taken away.
    auto make = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    ASSERT_TRUE(make(base + QStringLiteral("/a-file")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/home/.config/Tarnwick")));
    ASSERT_TRUE(make(base + QStringLiteral("/home/.config/Tarnwick/Velmora.xml")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/read-only-home")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/read-only-file")));
    ASSERT_TRUE(make(base + QStringLiteral("/read-only-file/Velmora.xml")));
    ::chmod(QFile::encodeName(base + QStringLiteral("/read-only-home")).constData(), 0555);
    ::chmod(QFile::encodeName(base + QStringLiteral("/read-only-file/Velmora.xml")).constData(),
            0444);
    // Paths are relative to `base`. In the second case not even the first folder exists, yet
    // nothing stands in the way, because the folder above it is writable. The same missing folders
    // below read-only-home give EACCES. The last case names a folder where the file itself should
    // be, hence EISDIR.
    const struct {
        const char* path;
        int reason;  // 0: nothing stands in the way
    } cases[] = {
        {"/home/.config/Tarnwick/Velmora.xml", 0},
        {"/new-home/.config/Tarnwick/Velmora.xml", 0},
        {"/a-file/Tarnwick/Velmora.xml", ENOTDIR},
        {"/read-only-home/.config/Tarnwick/Velmora.xml", EACCES},
        {"/read-only-file/Velmora.xml", EACCES},
        {"/home/.config/Tarnwick", EISDIR},
    };
    NaDiskFailures::NoPermissionOverride asAUser;  // root too, as any user
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty string means that the settings can be kept; otherwise the text must be exactly
        // the system's own wording for that errno value.
        EXPECT_EQ(NaSettingsFile::cannotKeep(base + QLatin1String(c.path)),
                  c.reason == 0 ? QString() : qt_error_string(c.reason));
    }
    ::chmod(QFile::encodeName(base + QStringLiteral("/read-only-home")).constData(), 0755);
}

// Values that the file could hold but the program must not take as they are.
TEST(SettingsFile, NumbersAreClampedToTheirRanges) {
    // Each case puts one fragment through applyXml and looks at one number. The result is usually
    // the nearest bound, with exceptions to preserve: a caustics precision of -1 becomes 10 while
    // 0 becomes 1, and ArcMaxDivAngle overrides DivAngle when both are given, so 30 and 90 yield
    // 90.
    struct Case {
        const char* xml;
        // Returns an int for every case, so that one table serves all fields. The voxel size is
        // therefore scaled: 0 is raised to 0.001, and 0.001 * 1000 + 0.5 is cut to 1.
        std::function<int(const NaAppSettings&)> field;
        // Fractions are cut, not rounded: 45.7 gives 45. Where a getter adds two fields, the sum
        // covers both clamps, as with the photon numbers -1 and 0, which become 1 + 1 = 2.
        int expected;
    } cases[] = {
        {"<EditSetting><Arc><DivAngle>0</DivAngle></Arc></EditSetting>",
         [](const NaAppSettings& s) { return s.app.arcDivAngle; }, 1},
        {"<EditSetting><Arc><DivAngle>500</DivAngle></Arc></EditSetting>",
         [](const NaAppSettings& s) { return s.app.arcDivAngle; }, 180},
        {"<EditSetting><ArcMaxDivAngle>45.7</ArcMaxDivAngle></EditSetting>",
         [](const NaAppSettings& s) { return s.app.arcDivAngle; }, 45},
        {"<EditSetting><Arc><DivAngle>30</DivAngle></Arc><ArcMaxDivAngle>90</ArcMaxDivAngle></"
         "EditSetting>",
         [](const NaAppSettings& s) { return s.app.arcDivAngle; }, 90},
        {"<EditSetting><CommandHistory "
         "infinite=\"false\"><MaxNumber>-3</MaxNumber></CommandHistory></EditSetting>",
         [](const NaAppSettings& s) { return s.document.historyMax; }, 1},
        {"<EditSetting><CameraWindow><MaxNumber>0</MaxNumber></CameraWindow></EditSetting>",
         [](const NaAppSettings& s) { return s.edit.miniViewCount; }, 1},
        {"<EditSetting><CameraWindow><MaxNumber>99</MaxNumber></CameraWindow></EditSetting>",
         [](const NaAppSettings& s) { return s.edit.miniViewCount; }, 10},
        {"<EditSetting><MoveDirectionByMouse><Mode>99</Mode></MoveDirectionByMouse></EditSetting>",
         [](const NaAppSettings& s) { return s.edit.moveMode; }, 15},
        {"<EditSetting><RotateDirectionByMouse><Mode>-4</Mode></RotateDirectionByMouse></"
         "EditSetting>",
         [](const NaAppSettings& s) { return s.edit.rotateMode; }, 0},
        {"<EditSetting><Point><Size>0</Size></Point></EditSetting>",
         [](const NaAppSettings& s) { return s.app.pointSize; }, 1},
        {"<EditSetting><ControlPoint><Size>2000</Size></ControlPoint></EditSetting>",
         [](const NaAppSettings& s) { return s.edit.controlPointSize; }, 15},
        {"<EditSetting><DrawingPlane><GridNumber>-80</GridNumber></DrawingPlane></EditSetting>",
         [](const NaAppSettings& s) { return s.edit.gridNumber; }, 1},
        {"<EditSetting><AutoSave><TimeInterval>-5</TimeInterval><FileNumber>0</FileNumber></"
         "AutoSave></EditSetting>",
         [](const NaAppSettings& s) {
             // Packs two fields into one number: the interval -5 and the count 0 are both raised
             // to 1, so 1 * 100 + 1 = 101.
             return s.app.autoSaveInterval * 100 + s.app.autoSaveFileCount;
         },
         101},
        {"<RenderingSetting><Environment><ThreadNum>-2</ThreadNum></Environment></"
         "RenderingSetting>",
         [](const NaAppSettings& s) { return s.render.threadNum; }, 1},
        {"<RenderingSetting><Environment><ThreadNum>100000</ThreadNum></Environment></"
         "RenderingSetting>",
         [](const NaAppSettings& s) { return s.render.threadNum; }, 256},
        // Level 0 is a real choice (no sub-sampling); below it is clamped.
        {"<RenderingSetting><Environment><Antialiasing><Level>-1</Level></Antialiasing></"
         "Environment></RenderingSetting>",
         [](const NaAppSettings& s) { return s.render.antialiasingLevel; }, 0},
        {"<RenderingSetting><Environment><GrobalIllumination><Photon><Number>-1</"
         "Number><BundleNumber>0</BundleNumber></Photon></GrobalIllumination></Environment></"
         "RenderingSetting>",
         [](const NaAppSettings& s) { return s.render.photonNumber + s.render.photonBundleNumber; },
         2},
        {"<RenderingSetting><Environment><GrobalIllumination><Caustics><Precision>-1</Precision></"
         "Caustics></GrobalIllumination></Environment></RenderingSetting>",
         [](const NaAppSettings& s) { return s.render.causticsPrecision; }, 10},
        {"<RenderingSetting><Environment><GrobalIllumination><Caustics><Precision>0</Precision></"
         "Caustics></GrobalIllumination></Environment></RenderingSetting>",
         [](const NaAppSettings& s) { return s.render.causticsPrecision; }, 1},
        {"<DrawingSetting><ViewMode>7</ViewMode></DrawingSetting>",
         [](const NaAppSettings& s) { return s.display.viewMode; }, 4},
        {"<DrawingSetting><ViewMode>1</ViewMode></DrawingSetting>",
         [](const NaAppSettings& s) { return s.display.viewMode; }, 1},
        {"<DrawingSetting><ImplicitSurface><VoxelSize>0</VoxelSize></ImplicitSurface></"
         "DrawingSetting>",
         [](const NaAppSettings& s) { return static_cast<int>(s.document.voxelSize * 1000 + 0.5); },
         1},
    };
    // applyXml builds a new snapshot on each call, so no case sees what an earlier one set.
    for (const Case& c : cases)
        EXPECT_EQ(c.field(applyXml(QString::fromUtf8(c.xml))), c.expected) << c.xml;
}

// The switches the file holds come back as written, whatever their default.
TEST(SettingsFile, WrittenSwitchesAreRestored) {
    // The editing light is on by default and global illumination is off, so the fragment asks for
    // the opposite of both; a switch that was ignored would show.
    NaAppSettings s = applyXml(QStringLiteral(
        "<RenderingSetting><Light><EdittingLight valid=\"false\"/></Light>"
        "<Environment><GrobalIllumination "
        "valid=\"true\"><IrradianceCacheSize>777</IrradianceCacheSize>"
        "<Caustics valid=\"false\"/></GrobalIllumination></Environment></RenderingSetting>"));
    EXPECT_FALSE(s.render.editingLight);
    EXPECT_TRUE(s.render.globalIllumination);
    EXPECT_EQ(s.render.irradianceCacheSize, 777);
    EXPECT_FALSE(s.render.caustics);
}

TEST(SettingsFile, PartialElementsUseTheirFallbacks) {
    // PositionByMouse: the flag of a target without "valid" follows the previous target.
    NaAppSettings s = applyXml(QStringLiteral(
        "<EditSetting><PositionByMouse><Figure valid=\"true\">1</Figure><DPlane>2</DPlane>"
        "<TDCursor valid=\"false\">3</TDCursor></PositionByMouse></EditSetting>"));
    EXPECT_TRUE(s.edit.positionOnFigure);
    // DPlane carries no "valid" and takes the true of Figure before it. Its own text, 2, is still
    // read as the option.
    EXPECT_TRUE(s.edit.positionOnPlane);
    EXPECT_EQ(s.edit.positionOnPlaneOption, 2);
    EXPECT_FALSE(s.edit.positionOnCursor);
    EXPECT_EQ(s.edit.positionOnCursorOption, 3);

    // Without Figure, DPlane and TDCursor are not read at all.
    s =
        applyXml(QStringLiteral("<EditSetting><PositionByMouse><DPlane "
                                "valid=\"false\">5</DPlane></PositionByMouse></EditSetting>"));
    // The plane flag is on by default. Had the DPlane element been read, its valid="false" would
    // have switched it off.
    EXPECT_TRUE(s.edit.positionOnPlane);

    // Missing colour components read as 0; a missing CommandHistory MaxNumber gives 20.
    s =
        applyXml(QStringLiteral("<EditSetting><ColorSetting><Selection red=\"300\"/></ColorSetting>"
                                "<CommandHistory infinite=\"false\"/></EditSetting>"));
    // Red keeps only its low eight bits, 300 & 0xFF = 44, and is not clamped to 255. Green and
    // blue become 0 and not the default colour's 128 and 255: once the element exists, it replaces
    // the whole colour.
    EXPECT_EQ(s.edit.selectionColor, naRGB(300 & 0xFF, 0, 0));
    EXPECT_FALSE(s.document.historyUnlimited);
    EXPECT_EQ(s.document.historyMax, 20);

    // Perspective without Angle keeps the angle; flags read only the exact text "true".
    s =
        applyXml(QStringLiteral("<DrawingSetting><Perspective "
                                "valid=\"true\"/><WireFrame>TRUE</WireFrame></DrawingSetting>"));
    EXPECT_TRUE(s.display.perspective);
    EXPECT_DOUBLE_EQ(s.display.perspectiveAngle, 20);
    EXPECT_FALSE(s.display.wireFrame);
}

TEST(SettingsFile, UpgradeForcesPaneStatesAndCameraIdsWrap) {
    // The same text is applied twice, once as a file of the same program version and once as one
    // from a different version, so that only the versionChanged argument can explain the
    // difference.
    const QString panes = QStringLiteral(
        "<MaterialListWindowState previewMode=\"false\"/><SetupMaterialWindowState "
        "expand=\"true\"/>"
        "<FullAnimationWindowState expand=\"false\"/>"
        "<CameraWindows><CameraWindowState><ID>0</ID></CameraWindowState>"
        "<CameraWindowState><ID>-268434455</ID><DrawSelection>false</DrawSelection></"
        "CameraWindowState>"
        "</CameraWindows>");
    NaAppSettings same = applyXml(panes, false);
    EXPECT_FALSE(same.windows.materialListPreview);
    EXPECT_TRUE(same.windows.setupMaterialExpanded);
    // ID 0 is skipped; the other identifier is stored relative to 0x0FFFFC16 with wrap-around.
    ASSERT_EQ(same.cameraWindows.size(), 1u);
    // The base 0x0FFFFC16 is 268434454, so the stored -268434455 gives -1, which is 0xFFFFFFFF
    // when seen as unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(same.cameraWindows[0].paneId), 0xFFFFFFFFu);
    EXPECT_FALSE(same.cameraWindows[0].drawSelection);

    // After a version change the three pane states take fixed values whatever the file says: the
    // preview is on, the material setup collapsed and the full animation expanded.
    NaAppSettings upgraded = applyXml(panes, true);
    EXPECT_TRUE(upgraded.windows.materialListPreview);
    EXPECT_FALSE(upgraded.windows.setupMaterialExpanded);
    EXPECT_TRUE(upgraded.windows.fullAnimationExpanded);
}

// Both conversions skip leading spaces, read as far as the text makes sense and ignore the rest;
// text without a number gives 0. The integer reader stops at a point or an exponent, so "1e3" is 1
// as an integer but 1000 as a real. An integer that is too large stops at 2147483647 instead of
// wrapping.
TEST(SettingsFile, NumberTextsReadLikeTheCLibrary) {
    struct Case {
        const char* text;
        int i;
        double d;
    } cases[] = {{"42", 42, 42},     {"  -7x", -7, -7},
                 {"+3.75", 3, 3.75}, {"abc", 0, 0},
                 {"", 0, 0},         {"1e3", 1, 1000},
                 {".5", 0, 0.5},     {"99999999999", 2147483647, 99999999999.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(NaSettingsFile::toInt(QString::fromLatin1(c.text)), c.i) << c.text;
        EXPECT_DOUBLE_EQ(NaSettingsFile::toReal(QString::fromLatin1(c.text)), c.d) << c.text;
    }
}

// Resets a snapshot in which nearly everything was changed. The view mode, the double buffer
// switch and the normal direct illumination must survive, while the other fields looked at go back
// to their defaults.
TEST(SettingsFile, ResetKeepsLayoutDoubleBufferAndNormalDirectIllumination) {
    NaAppSettings s = changedSnapshot();
    s.app.doubleBuffer = false;
    s.render.normalDirectIllumination = true;
    s.resetToDefaults(6);
    EXPECT_EQ(s.display.viewMode, 1);
    EXPECT_FALSE(s.app.doubleBuffer);
    EXPECT_TRUE(s.render.normalDirectIllumination);
    // The argument of the reset replaces the snapshot's 3, so the thread number is neither kept
    // nor a constant.
    EXPECT_EQ(s.render.threadNum, 6);
    EXPECT_EQ(s.edit.elementsPerPass, 3000);
    EXPECT_FALSE(s.display.perspective);
    EXPECT_DOUBLE_EQ(s.display.perspectiveAngle, 20);
    EXPECT_TRUE(s.edit.positionOnFigure && s.edit.positionOnPlane && !s.edit.positionOnCursor);
    EXPECT_EQ(s.edit.positionOnCursorOption, 1);
    EXPECT_TRUE(s.app.autoSave);
}

namespace {

// The body goes in unescaped, so callers can also pass text that is not valid XML.
QByteArray fileWith(const QByteArray& body) {
    return "<?xml version=\"1.0\"?><ApplicationState>" + body + "</ApplicationState>";
}

// The identifier is passed as text, which allows entries such as "x" that are no number. `wire`
// lets a test tell two entries of the same pane apart.
QByteArray cameraEntry(const QByteArray& id, const char* wire = "false") {
    return "<CameraWindowState><ID>" + id + "</ID><EyeDirection x=\"1\" y=\"2\" z=\"3\"/>" +
           "<WireFrame>" + wire + "</WireFrame></CameraWindowState>";
}

}  // namespace

// Files nobody wrote by hand: refused as broken, or trimmed to what can be used, at once: a file
// refused for its depth or its size is refused within what a real file could hold, without the
// reader going on to its end (the DOM's own parser, reading it all, takes minutes over the
// nested file, and a start-up must not wait for it).
TEST(SettingsFile, HostileFilesAreRefusedOrTrimmedAtOnce) {
    // About 700,000 bytes of properly closed tags. The XML is well formed, so only the depth can
    // be the reason for refusing it.
    QByteArray deep = "<?xml version=\"1.0\"?><ApplicationState>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    deep += "</ApplicationState>";
    // Each element takes 10 bytes, so the file has about 1,000,000 and the 20,000th element ends
    // near byte 200,000. The limit of 256 << 10 = 262,144 leaves room for reading in blocks.
    QByteArray wide;
    for (int i = 0; i < 100000; ++i) wide += "<Unknown/>";
    QByteArray manyCameras;
    // Numbering starts at 1 because ID 0 would be skipped. Each entry has four elements, 400,000
    // in all, far beyond the count at which the file of unknown elements is refused; this one must
    // still load, trimmed to ten entries.
    for (int i = 1; i <= 100000; ++i) manyCameras += cameraEntry(QByteArray::number(i));

    struct Case {
        const char* what;
        QByteArray bytes;
        NaSettingsFile::LoadResult result;
        // Entries expected in the snapshot after loading. It is 0 for refused files because the
        // defaults hold none.
        size_t cameras;
        qint64 readAtMost;  // bytes of the file the reader takes before it decides; -1: all
    } cases[] = {
        // Refused at its 17th level, in the reader's first block of the file.
        {"100000 nested elements", deep, NaSettingsFile::LoadResult::Unreadable, 0, 16 << 10},
        // Refused at its 20,000th element, a fifth of the way in.
        {"100000 elements side by side", fileWith(wide), NaSettingsFile::LoadResult::Unreadable, 0,
         256 << 10},
        {"100000 mini-view entries", fileWith("<CameraWindows>" + manyCameras + "</CameraWindows>"),
         NaSettingsFile::LoadResult::Loaded, 10, -1},
        {"garbage after the root", fileWith("") + "<Second/>",
         NaSettingsFile::LoadResult::Unreadable, 0, -1},
        {"undeclared entity", fileWith("<EditSetting>&bomb;</EditSetting>"),
         NaSettingsFile::LoadResult::Unreadable, 0, -1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("hostile.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        NaAppSettings s = defaults();
        EXPECT_EQ(NaSettingsFile::load(path, s, false), c.result);
        EXPECT_EQ(s.cameraWindows.size(), c.cameras);
        // A refused file must not be applied in part: whatever was read before the refusal leaves
        // no trace in the snapshot.
        if (c.result == NaSettingsFile::LoadResult::Unreadable) {
            EXPECT_TRUE(s == defaults());
        }
        // What is written back holds no more than was kept.
        EXPECT_EQ(NaSettingsFile::build(s).count("<CameraWindowState>"), qsizetype(c.cameras));

        // The same bytes are parsed again from memory, because the buffer's position afterwards
        // tells how far the reader went, which load does not report.
        QBuffer in;
        in.setData(c.bytes);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QDomDocument doc;
        EXPECT_EQ(NaSettingsFile::parse(in, doc), c.result == NaSettingsFile::LoadResult::Loaded);
        if (c.readAtMost >= 0) {
            EXPECT_LE(in.pos(), c.readAtMost) << "of " << c.bytes.size();
        }
    }
}

TEST(SettingsFile, OnlyUsableMiniViewEntriesAreKept) {
    // ID 0 is skipped, a later entry of the same pane replaces the earlier one, and no more
    // entries than mini views are kept; the streaming reader and the DOM rules agree.
    QByteArray entries = cameraEntry("0") + cameraEntry("3") + cameraEntry("x");
    // Together with pane 3 this makes twelve usable panes, 3 to 14, for ten places. Panes 3 to 12
    // are kept, and 13 and 14 are dropped. The entry "x" counts as ID 0, since text without a
    // number reads as 0.
    for (int i = 4; i <= 14; ++i) entries += cameraEntry(QByteArray::number(i));
    // This entry arrives when all ten places are taken. It must still replace the first entry of
    // pane 3, and in its old place, so a full list may not simply ignore what follows.
    entries += cameraEntry("3", "true");
    const QByteArray bytes = fileWith("<CameraWindows>" + entries + "</CameraWindows>");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cameras.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    NaAppSettings streamed = defaults();
    ASSERT_EQ(NaSettingsFile::load(path, streamed, false), NaSettingsFile::LoadResult::Loaded);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    // This side goes through Qt's parser and apply without the streaming reader. Both must give
    // the same list, so a change to the trimming rules in one has to be made in the other.
    NaAppSettings direct = defaults();
    NaSettingsFile::apply(doc, direct, false);

    for (const NaAppSettings* s : {&streamed, &direct}) {
        ASSERT_EQ(s->cameraWindows.size(), 10u);
        EXPECT_EQ(s->cameraWindows[0].paneId, 0x0FFFFC16 + 3);
        EXPECT_TRUE(s->cameraWindows[0].wireFrame);  // the later entry of pane 3
        EXPECT_EQ(s->cameraWindows[9].paneId, 0x0FFFFC16 + 12);
        EXPECT_DOUBLE_EQ(s->cameraWindows[9].eyeDirection[2], 3);
    }
    EXPECT_TRUE(streamed.cameraWindows == direct.cameraWindows);

    // A snapshot that somehow holds more is written with no more than mini views.
    NaAppSettings many = defaults();
    many.cameraWindows.resize(25);
    // The identifiers are distinct and not 0, so it is the limit on the number of entries that
    // cuts 25 down to 10, not the rules on duplicates or empty IDs.
    for (int i = 0; i < 25; ++i) many.cameraWindows[size_t(i)].paneId = 0x0FFFFC16 + 1 + i;
    EXPECT_EQ(NaSettingsFile::build(many).count("<CameraWindowState>"), 10);
}

TEST(SettingsFile, ExtremeNumbersNeitherOverflowNorComeBackInfinite) {
    // The default size applies only to a missing edge, and cannot overflow from any left or top.
    NaAppSettings s = applyXml(
        QStringLiteral("<RenderingWindowState type=\"default\"><Position left=\"2147483647\" "
                       "top=\"-99999999999999999999\"/></RenderingWindowState>"));
    EXPECT_EQ(s.windows.renderLeft, 2147483647);
    // The right edge is missing, and left plus the default width would pass the largest int, so
    // the sum stops at 2147483647.
    EXPECT_EQ(s.windows.renderRight, 2147483647);
    // The text lies below the int range and is held at the smallest int. That value is written as
    // a subtraction because 2147483648 alone does not fit an int. The bottom edge is then 240
    // above it, -2147483408.
    EXPECT_EQ(s.windows.renderTop, -2147483647 - 1);
    EXPECT_EQ(s.windows.renderBottom, -2147483647 - 1 + 240);
    s = applyXml(QStringLiteral(
        "<RenderingWindowState type=\"default\"><Position left=\"99999999999999999999\" "
        "right=\"500\" top=\"2147483647\" bottom=\"-3\"/></RenderingWindowState>"));
    // Edges that are given are taken as they stand, even where right is smaller than left or
    // bottom smaller than top.
    EXPECT_EQ(s.windows.renderRight, 500);
    EXPECT_EQ(s.windows.renderBottom, -3);

    // Reals that are no finite number keep the fallback of a missing coordinate.
    s = applyXml(QStringLiteral(
        "<CameraWindows><CameraWindowState><ID>1</ID><EyeDirection x=\"1e999\" y=\"-1e999\" "
        "z=\"4\"/></CameraWindowState></CameraWindows>"
        "<EditSetting><MoveDirectionByMouse><IndicateDirection x=\"1e999\" y=\"nan\" "
        "z=\"-1e400\"/><ArroundPivot><Start x=\"inf\" y=\"1\" z=\"2\"/><End x=\"5\" y=\"6\" "
        "z=\"1e999\"/></ArroundPivot><ArroundPoint x=\"1e999\" y=\"7\" z=\"8\"/>"
        "</MoveDirectionByMouse><RotateDirectionByMouse><IndicateDirection x=\"0\" y=\"0\" "
        "z=\"1e999\"/></RotateDirectionByMouse></EditSetting>"));
    ASSERT_EQ(s.cameraWindows.size(), 1u);
    EXPECT_EQ(s.cameraWindows[0].eyeDirection[0], 0);
    EXPECT_EQ(s.cameraWindows[0].eyeDirection[1], 0);
    EXPECT_EQ(s.cameraWindows[0].eyeDirection[2], 4);
    EXPECT_EQ(s.edit.moveIndicateDirection.x, 0);
    EXPECT_EQ(s.edit.moveIndicateDirection.y, 0);
    // The fallback of z is 1 while x and y fall back to 0, so a direction without any usable
    // coordinate becomes (0, 0, 1) and not a vector of length zero.
    EXPECT_EQ(s.edit.moveIndicateDirection.z, 1);
    EXPECT_EQ(s.edit.pivotStart.x, 0);
    EXPECT_EQ(s.edit.pivotStart.y, 1);
    // The end of the pivot falls back to z = 10 and its start to 0, so the two fallbacks do not
    // coincide.
    EXPECT_EQ(s.edit.pivotEnd.z, 10);
    EXPECT_EQ(s.edit.pivotPoint.x, 0);
    EXPECT_EQ(s.edit.rotateIndicateDirection.z, 1);
    const QByteArray written = NaSettingsFile::build(s);
    // The closing quote belongs to the search: it finds an attribute value ending in inf but not
    // the attribute name infinite, which the CommandHistory element legitimately carries.
    EXPECT_FALSE(written.contains("inf\"")) << written.constData();
    EXPECT_FALSE(written.contains("nan\"")) << written.constData();
}
