#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "foundation/Diagnostic.h"
#include "foundation/FCFile.h"
#include "foundation/FCPath.h"
#include "foundation/FCSignature.h"
#include "foundation/FCSync.h"
#include "foundation/TextCodePage.h"
#include "scenario/FCOasys.h"
#include "scenario/FCScenario.h"

// Exported by gdi32 but missing from the toolchain's headers.
extern "C" __declspec(dllimport) BOOL WINAPI EnableEUDC(BOOL enable);

namespace {
// Values of the wave device, passed through to the mixer.
constexpr int32_t kWaveValues[3] = { 910, 943, 944 };
constexpr int32_t kSwitchedOffKind = 110;
// Scenario windows destroyed at reset, one kind after the other.
constexpr int32_t kScenarioWindowKinds[3] = { 6, 14, 5 };
constexpr wchar_t kEudcKey[] = L"EUDC\\932";
constexpr wchar_t kEudcValue[] = L"SystemDefaultEUDCFont";
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;

// EUDC is switched off while the font value is read or changed, and on again after.
struct EudcOff {
    EudcOff() { EnableEUDC(FALSE); }
    ~EudcOff() { EnableEUDC(TRUE); }
};

// The player's own EUDC font value as the system holds it (wide text: the
// game's code page may not hold the path), read before a game first changes
// it, for each scenario object; what the end of the run puts back.
struct PlayerEudcFont {
    bool present = false;
    std::wstring value;
};
// Serialises the saves of the scenario thread and of the developer monitor
// (both write name + ".new"), and keeps the monitor's copy of the system
// registers from meeting an initialise that replaces them.
FCCriticalSection g_systemDataLock;
// System data files that exist but were not read (the player cancelled the
// open or a read): saving over them would destroy registers the game never
// saw. Guarded by g_systemDataLock.
std::set<std::string> g_unreadSystemData;

FCCriticalSection g_playerEudcLock;
std::map<const FCScenario*, PlayerEudcFont> g_playerEudcFonts;

PlayerEudcFont readEudcFont(const wchar_t* keyName)
{
    PlayerEudcFont font;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, keyName, kEudcValue, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return font;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, keyName, kEudcValue, RRF_RT_REG_SZ, nullptr, value.data(), &size)
        != ERROR_SUCCESS)
        return font;
    value.resize(wcslen(value.c_str()));
    font.present = true;
    font.value = value;
    return font;
}

void writeEudcFont(HKEY key, const PlayerEudcFont& font)
{
    if (font.present)
        RegSetValueExW(key, kEudcValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(font.value.c_str()),
            static_cast<DWORD>((font.value.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, kEudcValue);
}

// While a game's font is set, the player's own value is also kept in the
// registry: a game that never gets to put it back (killed, crashed) leaves
// it there for the next start, instead of leaving the game's font as the
// player's setting for good. The key exists only while a game's font is set.
constexpr wchar_t kKeptEudcKey[] = L"Software\\Lumivex\\PlayerEUDC\\932";

bool readKeptEudcFont(PlayerEudcFont& font)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeptEudcKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    font = readEudcFont(kKeptEudcKey);
    return true;
}

bool keepEudcFont(const PlayerEudcFont& font)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKeptEudcKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    writeEudcFont(key, font);
    RegCloseKey(key);
    return true;
}

void dropKeptEudcFont()
{
    RegDeleteKeyW(HKEY_CURRENT_USER, kKeptEudcKey);
}

// The player's value: the one kept by a game that never put it back, else
// the one the system holds now.
PlayerEudcFont readPlayerEudcFont()
{
    PlayerEudcFont font;
    if (readKeptEudcFont(font))
        return font;
    return readEudcFont(kEudcKey);
}

// Records the player's value for the scenario unless it is recorded already.
const PlayerEudcFont& rememberPlayerEudcFont(const FCScenario* scenario)
{
    FCLock lock(&g_playerEudcLock);
    auto found = g_playerEudcFonts.find(scenario);
    if (found == g_playerEudcFonts.end())
        found = g_playerEudcFonts.emplace(scenario, readPlayerEudcFont()).first;
    return found->second;
}

// A game that ended without putting the player's value back left it kept:
// it goes back now.
void restoreKeptEudcFont()
{
    PlayerEudcFont font;
    if (!readKeptEudcFont(font))
        return;
    EudcOff off;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEudcKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    writeEudcFont(key, font);
    RegCloseKey(key);
    dropKeptEudcFont();
}
} // namespace

FCScenario::FCScenario(FCOasys* owner)
    : manager(owner)
    , waveDevice(kWaveValues[0], kWaveValues[1], kWaveValues[2])
    , random(0xFFFFFFFFu)
    , workArea {}
    , words {}
    , eudcFlag(0)
    , residentModule(nullptr)
    , orderedMap {}
    , limits { 256, 256 }
    , lastWord(0)
{
}

FCScenario::~FCScenario()
{
    // A game's font set without the flag goes too.
    if (eudcFlag || !gameEudcFont.isEmpty())
        setEudcFont(nullptr);
    reset();
    FCLock lock(&g_playerEudcLock);
    g_playerEudcFonts.erase(this);
}

FCOasys* FCScenario::initialise(const char* gameName, int32_t registerCount, int32_t stringCount, int32_t systemCount,
    int32_t newEudcFlag, const char* newSaveFolder)
{
    eudcFlag = newEudcFlag;
    if (newSaveFolder)
        saveFolder = newSaveFolder;
    else
        saveFolder.clear();
    gameSignature.name = gameName ? gameName : "";
    registers.create(registerCount);
    stringRegisters.create(stringCount);
    words[0] = words[1] = 0;
    if (gameEudcFont.isEmpty())
        restoreKeptEudcFont();
    if (eudcFlag && systemEudcFont.isEmpty()) {
        EudcOff off;
        systemEudcFont = fromWide(rememberPlayerEudcFont(this).value.c_str()).c_str();
    }
    {
        // The developer monitor may be copying the registers this frees.
        FCLock lock(&g_systemDataLock);
        systemRegisters.create(systemCount);
        loadSystemData();
    }
    if (manager)
        manager->scenario = this;
    return manager;
}

FCOasys* FCScenario::initialise(FCOasys* newManager, const char* gameName, int32_t registerCount, int32_t stringCount,
    int32_t systemCount, int32_t newEudcFlag, const char* newSaveFolder)
{
    manager = newManager;
    return initialise(gameName, registerCount, stringCount, systemCount, newEudcFlag, newSaveFolder);
}

void FCScenario::setEudcFont(const char* path)
{
    EudcOff off;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kEudcKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    if (path) {
        std::wstring wide = toWide(path);
        DWORD attributes = GetFileAttributesW(wide.c_str());
        // The player's value is kept safe before it is replaced.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
            && keepEudcFont(rememberPlayerEudcFont(this))) {
            PlayerEudcFont game;
            game.present = true;
            game.value = wide;
            writeEudcFont(key, game);
            gameEudcFont = path;
        }
    } else if (!gameEudcFont.isEmpty()) {
        // The player's own value goes back as it was, absent when it was;
        // a game that never set a font leaves it alone.
        writeEudcFont(key, rememberPlayerEudcFont(this));
        dropKeptEudcFont();
        gameEudcFont.clear();
    }
    RegCloseKey(key);
}

int32_t& FCScenario::setSystemRegister(int32_t index, int32_t value, bool saveNow)
{
    FCLock lock(&g_systemDataLock);
    int32_t& element = systemRegisters.item(index);
    element = value;
    if (saveNow)
        saveSystemData();
    return element;
}

FCString FCScenario::systemDataName() const
{
    FCString name(saveFolder.text());
    name.append(gameSignature.name.text());
    name.append(".system.dat");
    return name;
}

namespace {

FCString withSuffix(const FCString& name, const char* suffix)
{
    FCString result(name.text());
    result.append(suffix);
    return result;
}

enum class RegisterFile { kOpen, kMissing, kDamaged };

// Opens a file for its registers, at its start. Only a file or path that is
// not there (or a folder in the file's place) is missing; any other failure
// (a file held open by another program, say) asks Retry or Cancel through
// FCFile and throws after Cancel. A file that does not begin with the
// "FCReg" record is damaged.
RegisterFile openRegisterFile(const char* path, FCFile& file)
{
    if (FCPath::hasAttributes(path, FCPath::kFolder))
        return RegisterFile::kMissing;
    uint32_t error = file.open(path, FCFile::kOpenExisting, FCFile::kRead, FCFile::kShareRead, 0x80, true);
    if (error == kErrorFileNotFound || error == kErrorPathNotFound)
        return RegisterFile::kMissing;
    if (error != 0)
        file.open(path, FCFile::kOpenExisting, FCFile::kRead, FCFile::kShareRead);
    if (!FCSignature("FCReg").check(file))
        return RegisterFile::kDamaged;
    file.seek(FCFile::kFromStart, 0);
    return RegisterFile::kOpen;
}

// Whether the file is there and holds something other than registers: no
// generation worth keeping as the backup. A file that cannot be read now
// is kept.
bool isDamaged(const char* path)
{
    FCFile file;
    if (FCPath::hasAttributes(path, FCPath::kFolder)
        || file.open(path, FCFile::kOpenExisting, FCFile::kRead, FCFile::kShareRead, 0x80, true) != 0)
        return false;
    return !FCSignature("FCReg").check(file);
}

RegisterFile loadRegisters(const char* path, FCReg& registers)
{
    FCFile file;
    RegisterFile found = openRegisterFile(path, file);
    if (found == RegisterFile::kOpen)
        registers.load(file);
    return found;
}

} // namespace

// The system data is never written in place: a save goes to name + ".new",
// is flushed to the disk, and only then takes the name (FCFile's
// generations), the previous generation kept as name + ".bak". A crash or a
// power cut at any moment leaves the old registers or the new ones, never a
// torn file. A load takes the file, or the whole ".next" of a save cut off
// between its renames, and the backup only when that is damaged; a file the
// player removed leaves the registers at 0.
void FCScenario::loadSystemData()
{
    FCLock lock(&g_systemDataLock);
    const FCString name = systemDataName();
    const std::string key = name.text();
    g_unreadSystemData.erase(key);
    try {
        const FCString path = FCFile::generationToLoad(name.text());
        if (loadRegisters(path.text(), systemRegisters) == RegisterFile::kDamaged)
            loadRegisters(withSuffix(name, ".bak").text(), systemRegisters);
    } catch (...) {
        g_unreadSystemData.insert(key);
        throw;
    }
}

void FCScenario::saveSystemData()
{
    FCLock lock(&g_systemDataLock);
    saveSystemData(systemDataName(), systemRegisters);
}

void FCScenario::saveSystemData(const FCString& name, FCReg& registers)
{
    FCLock lock(&g_systemDataLock);
    if (g_unreadSystemData.count(name.text()))
        throw CannotWriteException("FCScenario - saveSystemData", name.text());
    const FCString fresh = withSuffix(name, ".new");
    {
        FCFile file;
        // Failures to open, write or flush ask Retry or Cancel and throw on
        // Cancel; what was written goes.
        file.open(fresh.text(), FCFile::kCreateAlways, FCFile::kReadWrite, FCFile::kShareRead);
        try {
            registers.save(file);
            file.commit();
        } catch (...) {
            file.close();
            FCPath::deleteFile(fresh.text());
            throw;
        }
    }
    // A damaged file is no generation to keep: the backup stays as it is.
    // A rename that fails asks Retry or Cancel as a failed write does.
    uint32_t attributes = 0;
    const bool keepPrevious
        = FCPath::exists(name.text(), &attributes) && !(attributes & FCPath::kFolder) && !isDamaged(name.text());
    FCFile::commitGeneration(name.text(), keepPrevious);
}

FCCriticalSection& FCScenario::systemDataLock()
{
    return g_systemDataLock;
}

void FCScenario::renewStrings()
{
    names[0].renew();
    names[1].renew();
    nextEntry.renew();
    nextModule.renew();
    stringRegisters.renew();
}

void FCScenario::reset()
{
    FCLock lock(&objectLock);
    waveDevice.stopAll();
    midi.stop(0, 2000);
    cd.stop();
    FCXListIterator<FCSignature> each(&objects);
    while (FCSignature* object = each.next()) {
        if (object->kind() == kSwitchedOffKind)
            object->switchOff();
    }
    if (manager) {
        for (int32_t kind : kScenarioWindowKinds)
            manager->destroyScenarioWindows(kind);
    }
    objects.clear();
    nextEntry.clear();
    nextModule.clear();
}
