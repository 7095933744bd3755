/*
 * Holds the 16-bit numbers that tell a native document's chunks and typed values apart on disk, as
 * plain constants with no logic of their own. A writer opens a chunk with its tag and a reader
 * compares the tag it has just read, so both sides must go through the same constant. The numbers
 * are part of every file already saved: changing one turns its old chunks into unknown ones. A new
 * tag needs a number that is still free inside the chunk that will hold it, since two equal labels
 * in one switch do not compile and two equal tests would hide one another.
 */
#pragma once

#include <cstdint>

// The chunk tags and typed-value codes of native documents (.vlm). A tag's meaning depends on
// the chunk that holds it: the cone metaball, for one, reuses tags of the line and box records.
namespace NaTag {

// Typed values (a code and fixed data, no size field).
inline constexpr uint16_t Color = 0x0010;
// Without a size field a reader cannot step over a typed value it does not know; it has to know
// how many bytes follow each code. Chunks differ here, as unknown ones can be skipped.
inline constexpr uint16_t Point = 0x0020;
inline constexpr uint16_t Direction = 0x0030;
inline constexpr uint16_t Quad = 0x0040;
inline constexpr uint16_t Pair = 0x0050;
// Settings bytes of a plug-in instance.
inline constexpr uint16_t SettingsBytes = 0x0070;
inline constexpr uint16_t String = 0x0510;
// Warp block of metaball records.
inline constexpr uint16_t Warp = 0x0600;

// Top level.
inline constexpr uint16_t ProductName = 0x0900;
inline constexpr uint16_t FormatNumbers = 0x0901;
inline constexpr uint16_t Preview = 0x0910;
// The settings snapshot already holds a memo when a read starts, so the text alone cannot show
// whether the file brought one; memoPresent in the read target does.
inline constexpr uint16_t Memo = 0x0920;
inline constexpr uint16_t Settings = 0x1000;
// A top-level chunk, although 0x1300 directly follows the 0x11xx and 0x12xx numbers of the
// settings section: the nesting cannot be read off the number.
inline constexpr uint16_t BackgroundImage = 0x1300;
inline constexpr uint16_t Animation = 0x1500;
inline constexpr uint16_t Materials = 0x2000;
inline constexpr uint16_t Textures = 0x3000;
inline constexpr uint16_t Groups = 0x4000;
inline constexpr uint16_t Parts = 0x4500;
inline constexpr uint16_t UserCoordSystems = 0x4700;
inline constexpr uint16_t Figures = 0x5000;
// 0xA000 is 40960, above the 32767 a signed 16-bit integer can hold. Tags must stay unsigned on
// their way through the code, or this one and the eye position tags turn negative and match
// nothing.
inline constexpr uint16_t EyePositions = 0xA000;

// Settings section.
inline constexpr uint16_t EditLight = 0x1100;
// A setting the file lacks keeps its snapshot value, so a size of 3.0 after a read may come from
// either side; voxelSizePresent tells which.
inline constexpr uint16_t VoxelSize = 0x1110;
// Belongs to the settings section in spite of its number, which lies just after the top-level
// BackgroundImage (0x1300).
inline constexpr uint16_t BackgroundFit = 0x1310;
inline constexpr uint16_t Render = 0x1200;
inline constexpr uint16_t RenderEditLight = 0x1210;
inline constexpr uint16_t RenderAmbient = 0x1220;
inline constexpr uint16_t RenderLightSamples = 0x1230;
inline constexpr uint16_t RenderBackgroundColor = 0x1240;
inline constexpr uint16_t RenderBackgroundInterpolate = 0x1248;
// The render settings keep a list of effects, each a plug-in key with its own settings bytes. Key
// and bytes must stay paired, also for a key no plug-in reports, because such an effect is written
// back unchanged.
inline constexpr uint16_t RenderBackgroundEffect = 0x1249;
inline constexpr uint16_t RenderBackgroundKey = 0x124A;
inline constexpr uint16_t RenderBackgroundSettings = 0x124B;
inline constexpr uint16_t RenderFog = 0x1250;
inline constexpr uint16_t RenderSky = 0x1268;
inline constexpr uint16_t RenderSkyImage = 0x126A;
inline constexpr uint16_t RenderSkyShown = 0x126B;
inline constexpr uint16_t RenderAntialiasing = 0x1270;
inline constexpr uint16_t RenderAntialiasingThreshold = 0x1271;
inline constexpr uint16_t RenderDepthOfField = 0x1280;
inline constexpr uint16_t RenderReflectionLevel = 0x1290;
inline constexpr uint16_t RenderChangeFromBack = 0x1292;
inline constexpr uint16_t RenderRoughReflection = 0x1294;
inline constexpr uint16_t RenderRoughReflectionLevel = 0x1295;
inline constexpr uint16_t RenderRoughTransparency = 0x1296;
inline constexpr uint16_t RenderRoughTransparencyLevel = 0x1297;
inline constexpr uint16_t RenderShadow = 0x12A0;
inline constexpr uint16_t RenderShadowOpacity = 0x12B0;
inline constexpr uint16_t RenderChangeTransparency = 0x12C0;
inline constexpr uint16_t RenderImageSize = 0x12D0;
inline constexpr uint16_t RenderGlobalIllumination = 0x12D1;
inline constexpr uint16_t RenderPhotonNumber = 0x12D2;
inline constexpr uint16_t RenderPhotonBundle = 0x12D3;
inline constexpr uint16_t RenderIrradianceThreshold = 0x12D4;
inline constexpr uint16_t RenderIrradianceCache = 0x12D5;
inline constexpr uint16_t RenderSimpleShadow = 0x12D6;
inline constexpr uint16_t RenderCaustics = 0x12D7;
inline constexpr uint16_t RenderAddAmbient = 0x12D8;
inline constexpr uint16_t RenderNormalDirect = 0x12D9;
inline constexpr uint16_t RenderCausticsPrecision = 0x12DA;
inline constexpr uint16_t RenderOneLevelDistribution = 0x12DB;
inline constexpr uint16_t RenderIndirectPower = 0x12DC;
inline constexpr uint16_t RenderCamera = 0x12E0;
// Decides which of the two tags below counts: choice 1 goes by the view number, choice 2 by the
// name of an eye position, and choice 0 needs neither.
inline constexpr uint16_t RenderCameraChoice = 0x12E1;
inline constexpr uint16_t RenderCameraView = 0x12E2;
inline constexpr uint16_t RenderCameraEye = 0x12E3;

// Animation section.
inline constexpr uint16_t AnimationTime = 0x1508;
inline constexpr uint16_t AnimationFrames = 0x1510;
inline constexpr uint16_t AnimationInterval = 0x1520;
inline constexpr uint16_t AnimationMode = 0x1530;
inline constexpr uint16_t AnimationImageSize = 0x1540;
// The eye of the frames: 0 fixed, k the document's k-th camera path. Readers that do not know
// it pass over it, as over every chunk they do not know.
inline constexpr uint16_t AnimationCameraPath = 0x1550;

// Materials and textures.
inline constexpr uint16_t Material = 0x2100;
// When a file is merged into the open document the name is the identity: a file material called
// like an existing one becomes that material instead of a second one beside it.
inline constexpr uint16_t MaterialName = 0x2110;
inline constexpr uint16_t MaterialAmbient = 0x2120;
inline constexpr uint16_t MaterialDiffuse = 0x2130;
inline constexpr uint16_t MaterialSpecular = 0x2140;
inline constexpr uint16_t MaterialEmission = 0x2150;
inline constexpr uint16_t MaterialAlpha = 0x2160;
inline constexpr uint16_t MaterialReflectivity = 0x2170;
inline constexpr uint16_t MaterialReflectionColor = 0x2178;
inline constexpr uint16_t MaterialRefraction = 0x2180;
inline constexpr uint16_t MaterialRoughness = 0x2190;
inline constexpr uint16_t MaterialShadows = 0x2200;
inline constexpr uint16_t MaterialPreviewRadius = 0x2210;
inline constexpr uint16_t MaterialEffect = 0x2500;
inline constexpr uint16_t MaterialEffectKey = 0x2510;
inline constexpr uint16_t MaterialEffectSettings = 0x2520;
inline constexpr uint16_t Texture = 0x3100;
// Merging matches textures by name, while the texture mappings of figures store a number. A number
// from a file therefore has to be resolved through the reader, as naReadTexMappings does with
// textureOrNone, and not used as an index into the document's own textures.
inline constexpr uint16_t TextureName = 0x3110;
inline constexpr uint16_t TextureImage = 0x3120;
inline constexpr uint16_t TextureInterpolate = 0x3130;
inline constexpr uint16_t TextureTransparentKey = 0x3140;
inline constexpr uint16_t TextureClippingKey = 0x3150;
inline constexpr uint16_t TextureStrength = 0x3160;

// Groups.
inline constexpr uint16_t Group = 0x4100;
inline constexpr uint16_t GroupName = 0x4110;
inline constexpr uint16_t GroupSelectionLock = 0x4120;
inline constexpr uint16_t GroupMetaballFusion = 0x4128;
inline constexpr uint16_t GroupParent = 0x4130;
inline constexpr uint16_t JointKind = 0x4140;
inline constexpr uint16_t JointCentre = 0x4150;
inline constexpr uint16_t JointXAxis = 0x4160;
inline constexpr uint16_t JointZAxis = 0x4170;
inline constexpr uint16_t JointPath = 0x4178;
inline constexpr uint16_t JointFollowPath = 0x4179;
inline constexpr uint16_t JointValues = 0x4180;
inline constexpr uint16_t JointRange1 = 0x4190;
inline constexpr uint16_t JointRange2 = 0x41A0;
inline constexpr uint16_t JointIKLock = 0x41B0;
inline constexpr uint16_t BoneData = 0x4200;
inline constexpr uint16_t BoneWeights = 0x4210;
inline constexpr uint16_t BoneMembers = 0x4220;
inline constexpr uint16_t BoneMember = 0x4230;
inline constexpr uint16_t BoneBindMatrices = 0x4238;
inline constexpr uint16_t BonePoint = 0x4241;
inline constexpr uint16_t AnimationCurves = 0x4300;
inline constexpr uint16_t AnimationCurve1 = 0x4301;
inline constexpr uint16_t AnimationCurve2 = 0x4302;
inline constexpr uint16_t AnimationCurvePoints = 0x4320;
inline constexpr uint16_t AnimationCurvePoint = 0x4328;
inline constexpr uint16_t AnimationCurveRange = 0x4330;
inline constexpr uint16_t MovePaths = 0x4400;
inline constexpr uint16_t MovePathMember = 0x4410;
inline constexpr uint16_t MovePathPoint = 0x4430;
inline constexpr uint16_t MovePathCurve = 0x4440;
// This tag and CurveKnots are listed with the groups but numbered in the 0x5000 range of the
// figures, so check them too before giving a figure field a new number.
inline constexpr uint16_t CurveDegree = 0x5430;
inline constexpr uint16_t CurveKnots = 0x5450;

// Parts, user coordinate systems, eye positions.
inline constexpr uint16_t Part = 0x4501;
inline constexpr uint16_t PartName = 0x4510;
inline constexpr uint16_t PartFigures = 0x4520;
// The record tag is its container's plus 1 (0x4700 gives 0x4701), as for parts, while materials,
// textures, groups and eye positions add 0x100 (0x2000 gives 0x2100). A record tag therefore
// cannot be computed from its container's.
inline constexpr uint16_t UserCoordSystem = 0x4701;
inline constexpr uint16_t UserCoordSystemName = 0x4710;
inline constexpr uint16_t UserCoordSystemMatrix = 0x4720;
inline constexpr uint16_t EyePosition = 0xA100;
inline constexpr uint16_t EyeName = 0xA108;
inline constexpr uint16_t EyePerspective = 0xA110;
inline constexpr uint16_t EyeAngles = 0xA120;
inline constexpr uint16_t EyeScale = 0xA130;
inline constexpr uint16_t EyeShift = 0xA140;
// Must stay in the file even when the per-view framings are written: readers that skip those frame
// every view with this box.
inline constexpr uint16_t EyeViewBox = 0xA150;
inline constexpr uint16_t EyeUseWhenOpened = 0xA160;
inline constexpr uint16_t EyeCoordSystem = 0xA168;
// Per view: its box (6), zoom and the two shifts, float32 each. Readers that do not know the tag
// skip it, and every view then frames the position's own box.
inline constexpr uint16_t EyeViewFramings = 0xA170;

// Common fields of figure records.
inline constexpr uint16_t MaterialNumber = 0x5010;
inline constexpr uint16_t GroupNumber = 0x5020;
inline constexpr uint16_t Shown = 0x5028;

// Figure records.
inline constexpr uint16_t PointFigure = 0x5110;
// The spacing is uneven, so a figure kind has to be found by comparing tags, not by arithmetic:
// (tag - 0x5110) / 8 gives 11 for the box metaball (0x5168) and also for the pyramid (0x516C).
inline constexpr uint16_t SegmentFigure = 0x5118;
inline constexpr uint16_t TriangleFigure = 0x5120;
inline constexpr uint16_t PolyLineFigure = 0x5128;
inline constexpr uint16_t PolyMeshFigure = 0x5130;
inline constexpr uint16_t ArcFigure = 0x5138;
inline constexpr uint16_t TextFigure = 0x513B;
inline constexpr uint16_t NurbsCurveFigure = 0x5140;
inline constexpr uint16_t NurbsSurfaceFigure = 0x5148;
inline constexpr uint16_t MetaBallFigure = 0x5150;
inline constexpr uint16_t SMetaBallFigure = 0x5158;
inline constexpr uint16_t MetaLineFigure = 0x5160;
inline constexpr uint16_t MetaBoxFigure = 0x5168;
inline constexpr uint16_t MetaPyramidFigure = 0x516C;
inline constexpr uint16_t MetaTorusFigure = 0x5170;
inline constexpr uint16_t MetaCylinderFigure = 0x5178;
// Its fields need a reading branch of their own: a tag shared with the line or box record means
// something else here.
inline constexpr uint16_t MetaConeFigure = 0x517C;
inline constexpr uint16_t LightFigure = 0x5190;
inline constexpr uint16_t CameraPathFigure = 0x51A0;
inline constexpr uint16_t SubdivSurfaceFigure = 0x51A8;
inline constexpr uint16_t HFieldFigure = 0x51B0;
// In a merge the part referred to may be one the document already had, so both existingParts and
// the newly read parts can be the answer.
inline constexpr uint16_t BlockRefFigure = 0x51B8;

}  // namespace NaTag
