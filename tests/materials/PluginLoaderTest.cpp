/*
 * Exercises finding, accepting, binding, comparing and calling functional material and background
 * plug-ins, using real sample libraries. The listing test goes through the free list and find
 * functions, while the acceptance and duplicate tests feed registries of their own with copies
 * made in a temporary folder. The remaining tests bind managers by key or by module and look at
 * what they report and call. Some sample libraries are steered by environment variables, which
 * belong to the whole process, so each test has to remove what it sets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <cstring>

#include "MaterialsTestSupport.h"
#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "materials/plugins/NaFunctionalPluginRegistry.h"

namespace {

// Copies sample libraries into a folder of their own, so that a registry can scan them in an
// order the test chooses.
QString copyPlugin(const QTemporaryDir& dir, const QString& from, const QString& as) {
    const QString target = dir.filePath(as);
    // QFile::copy refuses to overwrite, so a file already under that name has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(from, target)) << from.toStdString();
    return target;
}

// Sets an environment variable for one scope. The destructor removes it and does not bring back an
// earlier value. Only the pointer is kept, so the name must outlive the object, as a string
// literal does.
struct Env {
    Env(const char* name, const char* value) : name(name) { qputenv(name, value); }
    ~Env() { qunsetenv(name); }
    const char* name;
};

}  // namespace

TEST(FunctionalPlugins, TheFolderBesideTheProgramListsAcceptedLibrariesInKeyOrder) {
    std::vector<std::wstring> names, keys;
    listFunctionalMaterialPlugins(names, keys);
    // nolink.vfm (no vfm_link) and version11.vfm (version 1.1) are turned away; the library
    // without vfm_setup is listed.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"velmora.broken.nosetup", L"velmora.noise",
                                               L"velmora.test.grey", L"velmora.test.pass"}));
    // The lists run in parallel, so index 1 is the noise library in both; a length mismatch stops
    // the test before that index is used.
    ASSERT_EQ(names.size(), keys.size());
    EXPECT_EQ(names[1], L"ノイズ");
    // The vectors still hold the materials here, so the one-element results show that the call
    // replaces their contents.
    listFunctionalBackgroundPlugins(names, keys);
    EXPECT_EQ(keys, std::vector<std::wstring>{L"velmora.gradient"});
    EXPECT_EQ(names, std::vector<std::wstring>{L"グラデーション"});

    // A non-null dummy that is not dereferenced: the null check below then proves that a failed
    // lookup resets module, while the preset display text proves that it leaves the name alone.
    QLibrary* module = reinterpret_cast<QLibrary*>(1);
    std::wstring display = L"kept";
    EXPECT_FALSE(findFunctionalMaterialPlugin(L"velmora.broken.nolink", module, display));
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(display, L"kept");
}

TEST(FunctionalPlugins, AcceptanceRulesOfTheLoader) {
    QTemporaryDir dir;
    const QString probe =
        copyPlugin(dir, naTestPluginPath("PluginProbes", "probe.vfm"), "probe.vfm");
    struct Case {
        const char* variable;
        const char* value;
        bool accepted;
    };
    // The numeric rows sit on both sides of a limit: 65536 units of name or key still pass, 65537
    // do not. The last two rows give a word in place of a number, and both are refused.
    const Case cases[] = {
        {"VELMORA_PROBE_MINOR", "0", true},          {"VELMORA_PROBE_MINOR", "1", false},
        {"VELMORA_PROBE_NAME_UNITS", "65536", true}, {"VELMORA_PROBE_NAME_UNITS", "65537", false},
        {"VELMORA_PROBE_KEY_UNITS", "65536", true},  {"VELMORA_PROBE_KEY_UNITS", "65537", false},
        {"VELMORA_PROBE_NAME_UNITS", "null", false}, {"VELMORA_PROBE_KEY_UNITS", "null", false},
    };
    for (const Case& c : cases) {
        // Declared before the registry, so the variable is set when accept runs and, as
        // destruction goes in reverse, is removed only after the registry is gone.
        Env env(c.variable, c.value);
        NaFunctionalPluginRegistry registry(NaFunctionalPluginLibraries::kMaterials);
        registry.accept({probe});
        EXPECT_EQ(registry.size(), c.accepted ? 1u : 0u) << c.variable << "=" << c.value;
    }
}

TEST(FunctionalPlugins, TheFirstLibraryOfAKeyWinsAndTheOtherIsTurnedAway) {
    QTemporaryDir dir;
    const QString noise =
        copyPlugin(dir, naTestPluginPath("FunctionalMaterials", "noise.vfm"), "a.vfm");
    const QString duplicate =
        copyPlugin(dir, naTestPluginPath("PluginProbes", "duplicate.vfm"), "b.vfm");
    // Trying both orders shows that position in the list decides, not the file name: with b.vfm
    // first, its name is the one listed.
    for (bool noiseFirst : {true, false}) {
        NaFunctionalPluginRegistry registry(NaFunctionalPluginLibraries::kMaterials);
        registry.accept(noiseFirst ? QStringList{noise, duplicate} : QStringList{duplicate, noise});
        std::vector<std::wstring> names, keys;
        registry.list(names, keys);
        EXPECT_EQ(keys, std::vector<std::wstring>{L"velmora.noise"});
        EXPECT_EQ(names, std::vector<std::wstring>{noiseFirst ? L"ノイズ" : L"重複ノイズ"});
    }
    // A folder that cannot be read gives nothing.
    NaFunctionalPluginRegistry registry(NaFunctionalPluginLibraries::kMaterials);
    EXPECT_TRUE(registry.collect(dir.filePath("missing")).isEmpty());
    // Both files come back although they share a key; the choice between them is made in accept.
    EXPECT_EQ(registry.collect(dir.path()).size(), 2);
}

TEST(FunctionalPlugins, AttachingByKeyAndByModule) {
    NaBqmManager unknown;
    EXPECT_FALSE(unknown.attachByKey(L"velmora.nothing"));
    EXPECT_EQ(unknown.key(), L"velmora.nothing") << "the key stays, to be written back";
    EXPECT_FALSE(unknown.isBound());

    NaBqmManager noSetup;
    // Being listed does not make a library attachable. The failed attach still fills in the
    // display name, but leaves module() null.
    EXPECT_FALSE(noSetup.attachByKey(L"velmora.broken.nosetup"));
    EXPECT_EQ(noSetup.displayName(), L"設定なし");
    EXPECT_EQ(noSetup.module(), nullptr);

    NaBqmManager noise;
    ASSERT_TRUE(noise.attachByKey(L"velmora.noise"));
    EXPECT_NE(noise.module(), nullptr);
    EXPECT_EQ(noise.displayName(), L"ノイズ");
    EXPECT_TRUE(noise.hasCrossMaterial());
    EXPECT_TRUE(noise.hasBrdf());
    EXPECT_FALSE(noise.hasVolumeEffect());

    QLibrary* module = nullptr;
    std::wstring display;
    ASSERT_TRUE(findFunctionalMaterialPlugin(L"velmora.noise", module, display));
    NaBqmManager preview;
    ASSERT_TRUE(preview.attachModule(module));
    EXPECT_EQ(preview.key(), L"velmora.noise");
    // A null module() does not mean nothing is attached: after attachModule the key and the hooks
    // are there all the same.
    EXPECT_EQ(preview.module(), nullptr);
    EXPECT_TRUE(preview.hasBrdf());
    EXPECT_NE(preview, noise) << "a preview instance never equals a bound one";

    NaBqdManager gradient;
    EXPECT_TRUE(gradient.attachByKey(L"velmora.gradient"));
    EXPECT_TRUE(gradient.hasGetColor());
    NaBqdManager wrongFamily;
    // A material key is not found among the backgrounds.
    EXPECT_FALSE(wrongFamily.attachByKey(L"velmora.noise"));
}

TEST(FunctionalPlugins, ComparisonAndCopiesLookAtModuleAndSettingsBytesOnly) {
    std::unique_ptr<NaBqmManager> a(naBoundEffect(L"velmora.noise", {1, 2, 3}));
    std::unique_ptr<NaBqmManager> b(naBoundEffect(L"velmora.noise", {1, 2, 3}));
    EXPECT_EQ(*a, *b);
    std::unique_ptr<NaBqmManager> c(naBoundEffect(L"velmora.noise", {1, 2, 4}));
    EXPECT_NE(*a, *c);
    // Names and keys do not count: the same module with other words is still equal.
    NaBqmManager renamed(*a);
    // The unknown key fails to attach but leaves module and settings as copied, otherwise the
    // comparison would fail.
    renamed.attachByKey(L"velmora.unknown");
    EXPECT_EQ(renamed, *a);

    NaBqmManager copy(*a);
    // Different addresses with equal bytes: the copy has a settings buffer of its own.
    EXPECT_NE(copy.settings(), a->settings());
    ASSERT_EQ(copy.settingsSize(), 3);
    EXPECT_EQ(std::memcmp(copy.settings(), a->settings(), 3), 0);
    NaBqmManager empty;
    empty.attachByKey(L"velmora.noise");
    NaBqmManager emptyCopy(empty);
    EXPECT_EQ(emptyCopy.settings(), nullptr);
    EXPECT_EQ(emptyCopy.settingsSize(), 0);
    // Self-assignment must keep the module, which the comparison below takes into account.
    emptyCopy = emptyCopy;
    EXPECT_EQ(emptyCopy, empty);
}

TEST(FunctionalPlugins, HooksRunOnlyWhenExportedAndSeeTheSettingsHead) {
    std::unique_ptr<NaBqmManager> noise(naBoundEffect(L"velmora.noise"));
    // The noise effect has no volume entry: the record stays as the caller filled it.
    unsigned char record[512];
    // A known fill makes a stray write into the record show up.
    std::memset(record, 0xAB, sizeof record);
    noise->callGetVolumeEffect(record);
    for (unsigned char b : record) ASSERT_EQ(b, 0xAB);

    // Its setup replaces the settings through the host's heap.
    qputenv("VELMORA_NOISE_SETUP", "0.5");
    EXPECT_TRUE(noise->callSetup(0, 0, 0, 10, 10));
    qputenv("VELMORA_NOISE_SETUP", "keep");
    EXPECT_FALSE(noise->callSetup(0, 0, 0, 10, 10));
    // Removed before the next ASSERT, which would leave the test on failure with the variable
    // still set.
    qunsetenv("VELMORA_NOISE_SETUP");
    // Checked after both setups, so this also shows that the one returning false kept the 8 bytes
    // of the first.
    ASSERT_EQ(noise->settingsSize(), 8);
    float scale = 0;
    std::memcpy(&scale, noise->settings(), sizeof scale);
    EXPECT_EQ(scale, 0.5f);

    auto counters = naPluginFunction<void (*)(int*, int*)>(L"velmora.noise", "vfm_sampleCounters");
    ASSERT_NE(counters, nullptr);
    int init0 = 0, clean0 = 0, init1 = 0, clean1 = 0;
    // The counts may already be above zero from earlier use of the library, so only the
    // differences are compared.
    counters(&init0, &clean0);
    noise->callInit();
    noise->callCleanUp();
    counters(&init1, &clean1);
    EXPECT_EQ(init1, init0 + 1);
    EXPECT_EQ(clean1, clean0 + 1);

    NaBqmManager unbound;
    EXPECT_FALSE(unbound.callSetup(0, 0, 0, 1, 1));
    unbound.callInit();  // nothing to call, nothing happens
}
