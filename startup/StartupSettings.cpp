/*
 * Reads the start-up settings from an INI reader and derives the names, version line and config
 * file path built from them, then reads screen aspect and window layout settings from either the
 * INI reader or a UxRnf config. readLanguageSetting fills the language code and module.
 * readStartupSettings reads everything else, and it expects settings.flags to already hold the
 * command-line editor mode, because that mode changes the class name and title. The aspect
 * functions read the SAR and NEW_SAR keys of a config, and chooseScreenAspect writes them. The two
 * readWindowConfiguration overloads fill the same structure from different sources and key
 * schemes.
 */
#include "startup/StartupSettings.h"

#include <cstdint>

#include "startup/UxRnf.h"

namespace {

// Section names passed as the last argument of the INI reads.
constexpr const char* kSetting = "setting";
constexpr const char* kCopyright = "copyright";
constexpr const char* kRelease = "release";
constexpr const char* kOption = "option";
constexpr const char* kSystem = "system";

// "recmax" and "NoAbortCheck": 0 off, 1 on, anything else what FLAGS said.
bool threeValued(int32_t value, bool fromFlags)
{
    // For example, a missing "recmax" reads as the default -1, so the FLAGS bit decides; 0 or 1
    // override the bit.
    return value == 0 ? false : value == 1 ? true : fromFlags;
}

int32_t intOr(const UxRnf& config, const char* key, int32_t fallback, int32_t index = -1)
{
    // The value is preset to the fallback, so the result is the fallback unless getInt writes to
    // it.
    int32_t value = fallback;
    config.getInt(value, key, index);
    return value;
}

} // namespace

FCString StartupSettings::windowClassName() const
{
    // Uses className as left by readStartupSettings, e.g. "Lumivex" gives "Lumivex.wndclass" and
    // "LumivexEDIT" gives "LumivexEDIT.wndclass".
    FCString name(className);
    name.append(".wndclass");
    return name;
}

FCString StartupSettings::systemDataName() const
{
    FCString name(className);
    name.append(".system.dat");
    return name;
}

void readLanguageSetting(IniKeyReader& ini, StartupSettings& settings)
{
    // At most two fields; every comma ends a field, blanks and tabs before
    // each are skipped.
    FCString value = ini.readString("I18N", "JP", kSetting);
    value.home();
    FCString fields[2];
    value.split(fields, 2, ",", FCString::kSplitTrailingEmpty, " \t");
    settings.languageCode = fields[0];
    settings.languageCode.toUpper();
    // "en, mylang.dll" gives code "EN" and module "mylang.dll"; "en" alone gives "lang_en.dll",
    // and any code other than "EN" with no module gives "lang_jp.dll".
    if (!fields[1].isEmpty())
        settings.languageModule = fields[1];
    else
        settings.languageModule = settings.languageCode == "EN" ? "lang_en.dll" : "lang_jp.dll";
}

void readStartupSettings(IniKeyReader& ini, StartupSettings& settings)
{
    UxApplicationFlags& flags = settings.flags;
    // Any non-zero editor mode counts, so the flags from the command line must be copied into
    // settings.flags before this call.
    bool editor = flags.editorMode() != 0;

    settings.className = ini.readString("CLASS", "Lumivex", kSetting);
    if (editor)
        settings.className.append("EDIT");
    flags.setDeveloperSizes(ini.readInt("WINCNF", 0, kSetting) != 0);
    settings.stackKilobytes = ini.readInt("SS_SCENARIO", 2048, kSetting);
    settings.title = ini.readString("TITLE", "Lumivex", kSetting);
    if (editor)
        settings.title = "LAYOUT EDITOR";

    settings.copyrightTitle = ini.readString("TITLE", "", kCopyright);
    settings.copyrightUrl = ini.readString("URL", "", kCopyright);
    settings.copyright = ini.readString("COPYRIGHT", "", kCopyright);
    // A literal backslash-n in the INI value becomes a real line break.
    settings.copyright.replaceAll("\\n", "\n");
    settings.versionLine = makeVersionLine(ini.readString("VERSION", "", kCopyright).text());

    settings.fit = ini.readInt("FIT", 0, kSetting);
    settings.viewWidth = ini.readInt("W_VIEW", 800, kSetting);
    settings.viewHeight = ini.readInt("H_VIEW", 600, kSetting);
    settings.userFolder = ini.readString("USER_FOLDER", "", kSetting);
    settings.displayMode = ini.readInt("DPMODE", 0, kSetting);
    flags.setQuiet(ini.readInt("QUIET", 0, kSetting) == 1);
    settings.debug = ini.readInt("debug", 0, kRelease);
    flags.setImeControl(ini.readInt("IMECtrl", 2, kOption));

    int32_t optionFlags = ini.readInt("FLAGS", 0, kOption);
    // Bit 1 of FLAGS backs "recmax" and bit 4 backs "NoAbortCheck"; FLAGS=18 sets both.
    flags.setRememberMaximised(threeValued(ini.readInt("recmax", -1, kOption), (optionFlags >> 1) & 1));
    flags.setNoAbortCheck(threeValued(ini.readInt("NoAbortCheck", -1, kOption), (optionFlags >> 4) & 1));
    flags.setResizable(ini.readInt("resize", 0, kOption) != 0);
    int32_t resizeMode = ini.readInt("resizeMode", 0, kOption);
    // Only the low four bits are kept, so 0x13 gives 3, and zero or a negative value gives 0.
    flags.setResizeMode(resizeMode > 0 ? (resizeMode & 0xF) : 0);
    settings.winConfig = ini.readInt("WinConfig", 0, kSetting);

    settings.scenarioModule = ini.readString("scenario", "hoge", kRelease);
    settings.startEntry = ini.readString("entry", "hege", kRelease);
}

FCString makeVersionLine(const char* version)
{
    FCString line;
    if (!version || !*version)
        return line;
    FCString text(version);
    FCString fields[3];
    text.split(fields, 3, ".", FCString::kSplitRestInLast);
    line = "ver.";
    line.append(fields[0]);
    line.append(".");
    int32_t minor = fields[1].toInt();
    // A minor number from 0 to 9 is padded to two digits, so "1.5.12" gives "ver.1.05 rev.12";
    // other values, including negative ones, are not padded.
    line.appendNumber(minor, 10, minor >= 0 && minor < 10 ? 2 : 0, '0');
    line.append(" rev.");
    line.append(fields[2]);
    return line;
}

FCString expandUserFolder(const char* folder, const char* localAppData, const char* roamingAppData)
{
    // A null folder or data path becomes empty, so a placeholder with no path is simply removed.
    FCString expanded(folder ? folder : "", FCString::kPathBlockSize);
    expanded.replaceAll("%LocalData%", localAppData ? localAppData : "");
    expanded.replaceAll("%AppData%", roamingAppData ? roamingAppData : "");
    return expanded;
}

FCString configFileName(const char* userFolder, int32_t editorMode)
{
    FCString name(userFolder ? userFolder : "", FCString::kPathBlockSize);
    if (!name.isEmpty()) {
        // Safe to index length-1 because the name was just checked as non-empty.
        char last = name.text()[name.length() - 1];
        bool separated = last == '\\';
#if !defined(_WIN32)
        separated = separated || last == '/';
#endif
        // A trail byte of code page 932 may be a backslash.
        name.moveTo(-1, FCString::kFromEnd);
        // Reading the last character from the end gives a double-byte character as one value above
        // 0xFF, and then its trailing byte does not count as a separator.
        if (name.character() > 0xFF)
            separated = false;
        if (!separated) {
#if defined(_WIN32)
            name.append("\\");
#else
            name.append("/");
#endif
        }
    }
    // Editor mode 1 uses "config.posit.rnf", mode 2 uses "config.layouter.rnf", and any other
    // value uses "config.rnf".
    name.append(editorMode == 1 ? "config.posit.rnf" : editorMode == 2 ? "config.layouter.rnf" : "config.rnf");
    return name;
}

ScreenAspect applyScreenAspect(UxRnf& config, int32_t viewWidth, int32_t viewHeight)
{
    ScreenAspect aspect;
    aspect.viewWidth = viewWidth;
    aspect.viewHeight = viewHeight;

    FCString sar;
    if (config.get(sar, "SAR")) {
        FCString parts[2];
        sar.home();
        if (sar.split(parts, 2, ":", FCString::kSplitTrailingEmpty) == 2) {
            int64_t w = parts[0].toInt();
            int64_t h = parts[1].toInt();
            // The product is taken in 64 bits so a large width times h cannot overflow; with width
            // 800, "4:3" gives 600 and "5:4" gives 640.
            int64_t height = w > 0 && h > 0 ? static_cast<int64_t>(viewWidth) * h / w : 0;
            // A ratio that leaves no picture (or more than a window can
            // hold) is as good as none.
            if (height >= 1 && height <= INT32_MAX) {
                aspect.viewHeight = static_cast<int32_t>(height);
                // viewRect keeps the unadjusted size, while viewHeight takes the height derived
                // from the ratio.
                aspect.viewRect = FCRect(0, 0, viewWidth, viewHeight);
            }
        }
    }

    int32_t newSar = 0;
    // On the first read after chooseScreenAspect, the stored sw and sh are dropped and write-back
    // is enabled again; readScreenAspect turns write-back off before this point.
    if (config.getInt(newSar, "NEW_SAR") && newSar == 1) {
        aspect.isNew = true;
        config.remove("NEW_SAR");
        config.remove("sw");
        config.remove("sh");
        config.setWriteBack(true);
    }
    int32_t noWarning = 0;
    aspect.noD3DWarning = config.getInt(noWarning, "fNoD3DWarning") && noWarning != 0;
    return aspect;
}

ScreenAspect readScreenAspect(const char* configPath, int32_t viewWidth, int32_t viewHeight)
{
    UxRnf config(configPath);
    config.setWriteBack(false);
    return applyScreenAspect(config, viewWidth, viewHeight);
}

void chooseScreenAspect(UxRnf& config, int32_t choice)
{
    if (choice == 0)
        config.remove("SAR");
    else
        config.set("SAR", choice == 43 ? "4:3" : choice == 54 ? "5:4" : "");
    // Marks the change so that the next applyScreenAspect clears the stored sw and sh.
    config.setInt("NEW_SAR", 1);
}

int32_t WindowConfiguration::frequency(int32_t monitor) const
{
    // Monitors 0 and 1, indexes out of range, and per-monitor entries left at -1 all fall back to
    // the common fq.
    if (monitor >= 2 && monitor < kMonitors && monitorFq[monitor] >= 0)
        return monitorFq[monitor];
    return fq;
}

int32_t WindowConfiguration::refreshFrequency(int32_t monitor) const
{
    if (monitor >= 2 && monitor < kMonitors && monitorRefq[monitor] >= 0)
        return monitorRefq[monitor];
    return refq;
}

WindowConfiguration readWindowConfiguration(IniKeyReader& ini)
{
    WindowConfiguration c;
    c.screenWidth = ini.readInt("screenWidth", 0, kSystem);
    c.screenHeight = ini.readInt("screenHeight", 0, kSystem);
    c.screenDepth = ini.readInt("screenDepth", 0, kSystem);
    c.fq = ini.readInt("fq", 0, kSystem);
    c.refq = ini.readInt("refq", 0, kSystem);
    // The keys run "fq2"/"refq2" upward; entries 0 and 1 of the per-monitor arrays are never read.
    for (int32_t monitor = 2; monitor < WindowConfiguration::kMonitors; ++monitor) {
        FCString fq("fq");
        fq.appendNumber(monitor);
        FCString refq("refq");
        refq.appendNumber(monitor);
        c.monitorFq[monitor] = ini.readInt(fq.text(), -1, kSystem);
        c.monitorRefq[monitor] = ini.readInt(refq.text(), -1, kSystem);
    }
    c.sx = ini.readInt("sx", 0, kSystem);
    c.sy = ini.readInt("sy", 0, kSystem);
    c.gameMonitor = ini.readInt("gameMonitor", -1, kSystem);
    c.restoreWindow = ini.readInt("restoreWindow", 1, kSystem);
    c.restoreIcon = ini.readInt("restoreIcon", 1, kSystem);
    // Without a user folder the saved layouts live here too.
    for (int32_t layout = 1; layout < WindowConfiguration::kLayouts; ++layout) {
        FCString key("wincnf");
        key.appendNumber(layout);
        c.layouts[layout] = ini.readString(key.text(), "", kSystem);
    }
    c.defaultLayout = ini.readInt("defwin", 1, kSystem);
    return c;
}

WindowConfiguration readWindowConfiguration(const UxRnf& config)
{
    WindowConfiguration c;
    // Reads layouts here as the indexed key "wincnf" rather than composed names; sw, sh,
    // fMaxLaunch and the SAR keys exist only in this overload, and the screen size keys only in
    // the INI one.
    for (int32_t layout = 1; layout < WindowConfiguration::kLayouts; ++layout)
        config.get(c.layouts[layout], "wincnf", layout);
    c.defaultLayout = intOr(config, "defwin", 1);
    c.sw = intOr(config, "sw", 0);
    c.sh = intOr(config, "sh", 0);
    c.fq = intOr(config, "fq", 0);
    c.refq = intOr(config, "refq", 0);
    for (int32_t monitor = 2; monitor < WindowConfiguration::kMonitors; ++monitor) {
        c.monitorFq[monitor] = intOr(config, "fq", -1, monitor);
        c.monitorRefq[monitor] = intOr(config, "refq", -1, monitor);
    }
    c.sx = intOr(config, "sx", 0);
    c.sy = intOr(config, "sy", 0);
    c.maxLaunch = intOr(config, "fMaxLaunch", 0);
    c.keepMonitorAspectRatio = intOr(config, "keepMonitorAspectRatio", 0);
    c.restoreWindow = intOr(config, "restoreWindow", 1);
    c.restoreIcon = intOr(config, "restoreIcon", 1);
    config.get(c.explorer, "fExpl");
    config.get(c.sar, "SAR");
    c.newSar = intOr(config, "NEW_SAR", 0);
    c.noD3DWarning = intOr(config, "fNoD3DWarning", 0);
    return c;
}
