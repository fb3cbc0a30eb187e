#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Diagnostic.h"
#include "foundation/UxMessageBox.h"
#include "scenario/FCScenario.h"
#include "support/GameFolder.h"
#include "support/MessageBoxRecorder.h"

// Whole runs of the host over the test modules: how the manager chains
// entries, switches modules and ends a run.
namespace {

GameRun runFrom(GameFolder& game, const char* entry)
{
    game.writeFile(L"Lumivex.ini",
        std::string("[setting]\r\nTITLE=Lumivex Test\r\nCLASS=LumivexTest\r\n[release]\r\nscenario=story.dll\r\nentry=")
            + entry + "\r\n");
    return game.run();
}

// The texts the host shows, as the message log records them (UTF-8).
const std::string kBadIndexTail = "を越えています。\n０番インデックスが指定されたと仮定して処理を継続します。";

} // namespace

TEST(ScenarioRun, ChainOutcomes)
{
    struct Case {
        const char* entry;
        const char* trace;
    } cases[] = {
        // Naming the loaded module again keeps it (and its state) loaded.
        { "sameModule", "INIT (null)\ncounter 42\nEXIT\n" },
        // The old module is gone when other.dll reads what it wrote.
        { "switchWithStrings", "INIT (null)\nstrings made by story / name from story\nEXIT\n" },
        // An entry that is not exported ends the chain without a word.
        { "notExported", "INIT (null)\nnotExported\nEXIT\n" },
        // The module's file name is Japanese; it loads whatever the system's code page.
        { "toJapaneseModule", "INIT (null)\nthird\nEXIT\n" },
        // A module's own list of the host's signatures links and finds by name.
        { "signatureList", "INIT (null)\nfound second\nEXIT\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        GameFolder game;
        game.copyFile(L"other.dll", L"\u7269\u8a9e.dll");
        GameRun run = runFrom(game, c.entry);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.trace, c.trace);
        EXPECT_EQ(run.messages, "");
    }
}

// Without the resident module the named entries are no-ops; the chain runs.
TEST(ScenarioRun, MissingResidentModuleStillRunsTheChain)
{
    GameFolder game;
    game.removeFile(L"resident.dll");
    GameRun run = runFrom(game, "first");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.trace, "first\nsecond\n");
    EXPECT_EQ(run.messages, "");
}

// An empty next-module name is a module that cannot be loaded: its message,
// then the exception's own, then the closing entries.
TEST(ScenarioRun, EmptyNextModuleEndsTheRunThroughExceptionEntry)
{
    GameFolder game;
    GameRun run = runFrom(game, "emptyModule");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.trace, "INIT (null)\nemptyModule\nEXCEPTION\nEXIT\n");
    EXPECT_EQ(run.messages,
        "FCString class\tがロードできません\t73728\n"
        "FCOasys - load\tがロードできません\t73728\n");
}

TEST(ScenarioRun, BadRegisterIndexesShowMessagesAndUseElementZero)
{
    GameFolder game;
    GameRun run = runFrom(game, "badIndexes");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.trace, "INIT (null)\nregister0 7 string0 seven\nEXIT\n");
    EXPECT_EQ(run.messages,
        "FCReg - item()\t指定されたインデックス-1は\n本レジスタの範囲 0 ～ 15" + kBadIndexTail + "\t73728\n"
            + "FCStrReg - item()\t指定されたインデックス16は\n本レジスタの範囲 0 ～ 15" + kBadIndexTail + "\t73728\n");
}

// The persistent registers are written at once and read by the next run.
TEST(ScenarioRun, SystemRegistersPersistAcrossRuns)
{
    GameFolder game;
    GameRun save = runFrom(game, "saveSystem");
    ASSERT_TRUE(save.finished);
    const char expected[] = "\xFF\xFF\xFF\x7F\0\0\0\0\x06\0\0\0FCReg\0" // class-name record
                            "\x03\0\0\0" // count
                            "\x01\0\0\0\xFF\xFF\xFF\xFF\0\x01\0\0"; // 1, -1, 256
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat"), std::string(expected, sizeof expected - 1));
    game.removeFile(L"trace.txt");
    GameRun read = runFrom(game, "readSystem");
    ASSERT_TRUE(read.finished);
    EXPECT_EQ(read.trace, "INIT (null)\nsystem 3 1 -1 256\nEXIT\n");
}

// A save that cannot be made asks Retry or Cancel through FCFile; Cancel
// ends the run through EXCEPTION_ENTRY and EXIT_ENTRY, the file left as it
// was. A folder holds the name the save writes first, or the file's own.
TEST(ScenarioRun, AFailedSaveEndsTheRunThroughTheExceptionEntry)
{
    const struct {
        const wchar_t* folder;
        const char* caption;
        const char* named;
        // What ended the run, shown after the box.
        const char* shown;
    } cases[] = {
        { L"TestGame.system.dat.new", "FCFile - open\t", "TestGame.system.dat.new", "\ncannot open\t" },
        { L"TestGame.system.dat", "FCFile - write\t", "TestGame.system.dat", "\ncannot write\t" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        GameFolder game;
        ASSERT_TRUE(CreateDirectoryW((game.path() + L"\\" + c.folder).c_str(), nullptr));
        GameRun run = runFrom(game, "saveSystem");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.trace, "INIT (null)\nEXCEPTION\nEXIT\n");
        EXPECT_EQ(run.messages.rfind(c.caption, 0), 0u) << run.messages;
        EXPECT_NE(run.messages.find(c.named), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find(c.shown), std::string::npos) << run.messages;
        EXPECT_FALSE(game.exists(L"TestGame.system.dat.bak"));
    }
}

namespace {

// The 34-byte system data file of 1, -1 and 256.
const std::string kSystemData(
    "\xFF\xFF\xFF\x7F\0\0\0\0\x06\0\0\0FCReg\0\x03\0\0\0\x01\0\0\0\xFF\xFF\xFF\xFF\0\x01\0\0", 34);

// A system data file of three registers n, -n and 3n (n below 128).
std::string systemData(int n)
{
    std::string bytes("\xFF\xFF\xFF\x7F\0\0\0\0\x06\0\0\0FCReg\0\x03\0\0\0", 22);
    for (int32_t value : { n, -n, 3 * n })
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF);
    return bytes;
}

// The persistent registers a new run of the game would load: the count,
// then the values.
std::vector<int32_t> loadedSystemRegisters(const GameFolder& game)
{
    const std::wstring& wide = game.path();
    const std::string folder = std::string(wide.begin(), wide.end()) + "\\";
    FCScenario scenario(nullptr);
    scenario.initialise("TestGame", 1, 1, 3, 0, folder.c_str());
    std::vector<int32_t> loaded { scenario.systemRegisters.count };
    for (int32_t i = 0; i < scenario.systemRegisters.count; ++i)
        loaded.push_back(scenario.systemRegisters[i]);
    return loaded;
}

} // namespace

// A game killed at any moment of a save (a crash, a power cut) leaves the
// registers of the last finished save or of the one before: never a torn
// file, never fewer generations than a run had already loaded.
TEST(ScenarioRun, SystemDataSurvivesKillsAtAnyMoment)
{
    constexpr int kKills = 120;
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameFolder game;
    game.writeFile(L"Lumivex.ini",
        "[setting]\r\nTITLE=Lumivex "
        "Test\r\nCLASS=LumivexTest\r\n[release]\r\nscenario=story.dll\r\nentry=saveForever\r\n");
    int32_t last = 0;
    // Kills that left the new generation beside a missing file.
    int betweenRenames = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        game.removeFile(L"trace.txt");
        // Wine may refuse a start while the last killed process is still
        // going away: a few tries.
        void* process = nullptr;
        for (int tries = 0; tries < 10 && !process; ++tries) {
            process = game.start(RunOptions());
            if (!process)
                Sleep(200);
        }
        ASSERT_NE(process, nullptr) << "kill " << kill << ": the game does not start";
        for (int i = 0; i < 2000 && game.readBytes(L"trace.txt").find("saving") == std::string::npos; ++i)
            Sleep(5);
        Sleep(random() % 40);
        // Every eighth kill lands between the renames for sure: the new
        // generation, held open, cannot take the name, and the save waits
        // to try again.
        HANDLE held = INVALID_HANDLE_VALUE;
        for (int i = 0; i < 200000 && kill % 8 == 0 && held == INVALID_HANDLE_VALUE; ++i)
            held = CreateFileW((game.path() + L"\\TestGame.system.dat.next").c_str(), GENERIC_READ,
                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held != INVALID_HANDLE_VALUE)
            Sleep(20);
        TerminateProcess(process, 9);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        if (!game.exists(L"TestGame.system.dat") && game.exists(L"TestGame.system.dat.next"))
            ++betweenRenames;
        const std::vector<int32_t> loaded = loadedSystemRegisters(game);
        ASSERT_EQ(loaded.size(), 4u) << "kill " << kill;
        ASSERT_EQ(loaded[2], -loaded[1]) << "kill " << kill << ": a torn generation";
        ASSERT_EQ(loaded[3], 3 * loaded[1]) << "kill " << kill << ": a torn generation";
        ASSERT_GE(loaded[1], last) << "kill " << kill << ": saved generations were lost";
        last = loaded[1];
    }
    // The game did save between the kills, and some kills fell between the
    // renames of a save.
    EXPECT_GT(last, kKills);
    EXPECT_GT(betweenRenames, 0);
}

// A damaged file gives way to the previous generation, and a save over a
// damaged file keeps that backup rather than the damage.
TEST(ScenarioRun, DamagedSystemDataFallsBackToTheBackup)
{
    GameFolder game;
    game.writeFile(L"TestGame.system.dat.bak", kSystemData);
    for (const char* damage : { "torn", "" }) {
        SCOPED_TRACE(damage);
        game.writeFile(L"TestGame.system.dat", damage);
        EXPECT_EQ(loadedSystemRegisters(game), (std::vector<int32_t> { 3, 1, -1, 256 }));
    }

    game.writeFile(L"TestGame.system.dat", "torn");
    game.removeFile(L"trace.txt");
    GameRun save = runFrom(game, "saveSystem");
    ASSERT_TRUE(save.finished);
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat"), kSystemData);
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat.bak"), kSystemData);
    EXPECT_FALSE(game.exists(L"TestGame.system.dat.new"));
}

// What a load finds beside a missing file. A file the player removed leaves
// the registers at 0, whatever backup or killed write is left beside it; a
// save cut off between its renames left its whole new generation as
// ".next", which is the newest.
TEST(ScenarioRun, AMissingSystemDataFileComesBackOnlyFromACutOffSave)
{
    const struct {
        bool fresh, next, backup;
        int32_t loaded;
    } cases[] = {
        { false, false, true, 0 },
        // A write killed before the file was whole, or whole but not yet
        // renamed: the file was removed after it.
        { true, false, true, 0 },
        { true, false, false, 0 },
        { false, true, true, 7 },
        { true, true, true, 7 },
        { false, true, false, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fresh) + std::to_string(c.next) + std::to_string(c.backup));
        GameFolder game;
        if (c.fresh)
            game.writeFile(L"TestGame.system.dat.new", systemData(8).substr(0, 30));
        if (c.next)
            game.writeFile(L"TestGame.system.dat.next", systemData(7));
        if (c.backup)
            game.writeFile(L"TestGame.system.dat.bak", systemData(6));
        EXPECT_EQ(loadedSystemRegisters(game), (std::vector<int32_t> { 3, c.loaded, -c.loaded, 3 * c.loaded }));
        if (c.fresh) {
            game.writeFile(L"TestGame.system.dat.new", systemData(8));
            EXPECT_EQ(loadedSystemRegisters(game), (std::vector<int32_t> { 3, c.loaded, -c.loaded, 3 * c.loaded }));
        }
    }
    // The run after a cut-off save goes on from the newest generation.
    GameFolder game;
    game.writeFile(L"TestGame.system.dat.next", systemData(7));
    game.writeFile(L"TestGame.system.dat.bak", systemData(6));
    GameRun read = runFrom(game, "readSystem");
    EXPECT_EQ(read.trace, "INIT (null)\nsystem 3 7 -7 21\nEXIT\n");
    game.removeFile(L"trace.txt");
    GameRun save = runFrom(game, "saveSystem");
    ASSERT_TRUE(save.finished);
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat"), kSystemData);
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat.bak"), systemData(7));
    EXPECT_FALSE(game.exists(L"TestGame.system.dat.next"));
}

// A system data file another program holds open without sharing is not a
// missing one: the load asks Retry or Cancel, and after Cancel the run ends
// with neither the backup read nor either file saved over. Read again once
// it is free, it gives the newest registers.
TEST(ScenarioRun, ALockedSystemDataFileIsNeverRolledBack)
{
    GameFolder game;
    game.writeFile(L"TestGame.system.dat", systemData(5));
    game.writeFile(L"TestGame.system.dat.bak", systemData(4));
    HANDLE held = CreateFileW(
        (game.path() + L"\\TestGame.system.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    for (const char* entry : { "readSystem", "saveSystem", "saveSystem" }) {
        SCOPED_TRACE(entry);
        game.removeFile(L"trace.txt");
        game.removeFile(L"messages.txt");
        GameRun run = runFrom(game, entry);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.trace, "INIT (null)\nEXCEPTION\nEXIT\n");
        EXPECT_EQ(run.messages.rfind("FCFile - open\t", 0), 0u) << run.messages;
        EXPECT_NE(run.messages.find(
                      "TestGame.system.dat\u306f\n\u4ed6\u306e\u30a2\u30d7\u30ea\u30b1\u30fc\u30b7\u30e7\u30f3"),
            std::string::npos)
            << run.messages;
    }
    CloseHandle(held);
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat"), systemData(5));
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat.bak"), systemData(4));
    EXPECT_FALSE(game.exists(L"TestGame.system.dat.new"));
    game.removeFile(L"trace.txt");
    game.removeFile(L"messages.txt");
    GameRun read = runFrom(game, "readSystem");
    EXPECT_EQ(read.trace, "INIT (null)\nsystem 3 5 -5 15\nEXIT\n");
    EXPECT_EQ(read.messages, "");
}

// In the game's own process: a thread holds the file open without sharing
// while the load asks; Retry once it is released reads the newest registers,
// and a save after a cancelled load never replaces the file it did not read.
TEST(ScenarioRun, ALockedSystemDataLoadRetriesOrRefusesToSave)
{
    GameFolder game;
    game.writeFile(L"TestGame.system.dat", systemData(5));
    game.writeFile(L"TestGame.system.dat.bak", systemData(4));
    const std::wstring path = game.path() + L"\\TestGame.system.dat";
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Answer {
        HANDLE held;
        int boxes = 0;
        static int retryOnceFree(const UxMessageBox::Request& request, void* context)
        {
            auto* self = static_cast<Answer*>(context);
            ++self->boxes;
            CloseHandle(self->held);
            return (request.style & 0xF) == UxMessageBox::kRetryCancel ? UxMessageBox::kIdRetry
                                                                       : UxMessageBox::firstButton(request.style);
        }
    } answer { held };
    UxMessageBox::Interceptor previous = nullptr;
    void* previousContext = nullptr;
    UxMessageBox::intercept(&Answer::retryOnceFree, &answer, &previous, &previousContext);
    const std::vector<int32_t> loaded = loadedSystemRegisters(game);
    UxMessageBox::intercept(previous, previousContext);
    EXPECT_EQ(answer.boxes, 1);
    EXPECT_EQ(loaded, (std::vector<int32_t> { 3, 5, -5, 15 }));

    held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        MessageBoxRecorder boxes(UxMessageBox::kIdCancel);
        EXPECT_THROW(loadedSystemRegisters(game), CannotOpenException);
        CloseHandle(held);
        const std::wstring& wide = game.path();
        const std::string folder = std::string(wide.begin(), wide.end()) + "\\";
        FCReg registers;
        registers.create(3);
        EXPECT_THROW(FCScenario::saveSystemData(FCString((folder + "TestGame.system.dat").c_str()), registers),
            CannotWriteException);
        EXPECT_EQ(boxes.requests().size(), 1u);
    }
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat"), systemData(5));
    EXPECT_EQ(game.readBytes(L"TestGame.system.dat.bak"), systemData(4));
    // Read at last, the file may be saved again.
    EXPECT_EQ(loadedSystemRegisters(game), (std::vector<int32_t> { 3, 5, -5, 15 }));
}
