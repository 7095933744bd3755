#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewMaterial;
class Na3DViewTPolyMesh;
class NaCommandComposite;

// The statistics of the meshes the property dialog shows.
struct NaTPolyMeshStatistics {
    int meshes = 0;
    long long points = 0;
    long long triangles = 0;
    double area = 0;  // front sides only
    bool someOpen = false;
    double volume = 0;
    bool centroidKnown = false;  // false for closed meshes without any area
    Na3DPoint centroid;
    // The largest absolute coordinate of the corners: a centroid component below it × 1e-12 is
    // rounding noise and shows as 0.
    double size = 0;
    std::set<std::wstring> textures[7];  // per channel, the names of the textures used
};

NaTPolyMeshStatistics computeMeshStatistics(const std::vector<Na3DViewTPolyMesh*>& meshes);
// The text of the statistics field, lines ended by CR LF.
std::wstring meshStatisticsText(const NaTPolyMeshStatistics& s);

// What dialog 175 gathers. A "differs" flag is set while the meshes disagree on that item and
// the user has not touched its control; the item then stays as each mesh has it.
struct NaTPolyMeshPropertyValues {
    int smooth = 0;  // check state of "滑らかに描画"
    int drawingMethod = 0;
    float smoothingAngle = 90.0f;
    std::wstring angleText;  // the angle field as typed
    uint32_t colour = 0x00FFFFFF;
    Na3DViewMaterial* material = nullptr;
    bool materialsDiffer = false;
    bool smoothDiffers = false;
    bool anglesDiffer = false;
    bool methodsDiffer = false;
    std::wstring statistics;
};

// The dialog's first values: the first mesh's, with the differ flags over all meshes.
NaTPolyMeshPropertyValues initialMeshProperties(const std::vector<Na3DViewTPolyMesh*>& meshes);
// OK's check of the typed angle (0 to 180 degrees) while it applies; empty when accepted, else
// the message to show (the dialog stays open). Stores the value.
std::wstring validateMeshProperties(NaTPolyMeshPropertyValues& values);
// Applies the values to every mesh: one nameless mesh composite with a property snapshot per
// mesh, added to `composite`, inside the document's update bracket.
void applyMeshProperties(NaCommandComposite* composite,
                         const std::vector<Na3DViewTPolyMesh*>& meshes,
                         const NaTPolyMeshPropertyValues& values, CTalvixDoc* doc);
