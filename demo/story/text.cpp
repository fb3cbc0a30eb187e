// The sample game's text pages, over the evening sky: a page of Japanese
// broken with kinsoku and drawn with an outline, then an English page whose
// lines wrap at spaces. Each page waits for a click with the click-wait
// animation at the box's corner (at most five seconds, so an unattended run
// still ends).
#include "layer/FCLayerViewport.h"
#include "scenario/FCOasys.h"
#include "scenario/FCScenario.h"
#include "scenario/FCWindowRequest.h"
#include "story/DemoScene.h"
#include "surface/FCVSurface.h"
#include "text/FCPrintArea.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kSky = 0, kTextBox = 1;
constexpr uint32_t kTwentyFour = 0x80;
// The text box, in the picture's coordinates. The print area's surface is
// as large as the picture and the box's layer lies over the area, so the
// click-wait animation lands in the box's corner. With the indent, 23
// characters of 24 pixels fit a line.
const FCRect kBox(30, 250, 610, 450);

// 夕暮れの空に一番星が光り、町の通りに灯がともる。すると、坂の下から誰かの
// 呼ぶ声が聞こえてきた。「おーい、待ってくれ！」振り返ると、幼なじみの少年が
// 息を切らして走ってくる。 (The first line is one character short, so that
// "。" does not begin the second.)
const char kJapanese[]
    = "\x97[\x95\xE9\x82\xEA\x82\xCC\x8B\xF3\x82\xC9\x88\xEA\x94\xD4\x90\xAF\x82\xAA\x8C\xF5\x82\xE8\x81"
      "A\x92\xAC\x82\xCC\x92\xCA\x82\xE8\x82\xC9\x93\x94\x82\xAA\x82\xC6\x82\xE0\x82\xE9\x81"
      "B\x82\xB7\x82\xE9\x82\xC6\x81"
      "A\x8D\xE2\x82\xCC\x89\xBA\x82\xA9\x82\xE7\x92N\x82\xA9\x82\xCC\x8C\xC4\x82\xD4\x90\xBA\x82\xAA\x95\xB7\x82\xB1"
      "\x82\xA6\x82\xC4\x82\xAB\x82\xBD\x81"
      "B\n\x81u\x82\xA8\x81[\x82\xA2\x81"
      "A\x91\xD2\x82\xC1\x82\xC4\x82\xAD\x82\xEA\x81I\x81v\n\x90U\x82\xE8\x95\xD4\x82\xE9\x82\xC6\x81"
      "A\x97"
      "c\x82\xC8\x82\xB6\x82\xDD\x82\xCC\x8F\xAD\x94N\x82\xAA\x91\xA7\x82\xF0\x90\xD8\x82\xE7\x82\xB5\x82\xC4\x91\x96"
      "\x82\xC1\x82\xC4\x82\xAD\x82\xE9\x81"
      "B";
// 、。，．・？！ヽヾゝゞ々ー）］｝」』
const char kKinsoku[] = "\x81"
                        "A\x81"
                        "B\x81"
                        "C\x81"
                        "D\x81"
                        "E\x81H\x81I\x81R\x81S\x81T\x81U\x81X\x81[\x81j\x81n\x81p\x81v\x81x";
const char kEnglish[] = "The same print area lays out English text. With the word-wrap switch on, a line "
                        "that does not fit breaks at its last space, so every word stays whole.\n"
                        "Click to go on.";

} // namespace

LUMIVEX_SCENARIO_ENTRY(text)
{
    scenario->nextEntry = "ending";
    FCWindowRequest request = {};
    request.kind = FCLayerViewport::kKind;
    request.right = kWidth;
    request.bottom = kHeight;
    request.name = "text";
    auto* viewport = static_cast<FCLayerViewport*>(scenario->manager->requestWindow(request));
    if (!viewport)
        return;
    FCLayerSurface* sky = viewport->createLayer(
        kSky, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, -2, 16, -1, kTwentyFour);
    const int32_t w = kBox.right - kBox.left, h = kBox.bottom - kBox.top;
    FCLayerSurface* box
        = viewport->createLayer(kTextBox, w, h, 0, 0, w, h, kBox.left, kBox.top, w, h, 0, 0, -2, 16, -1, kTwentyFour);
    FCVSurface page;
    if (!sky || !box || !sky->image.surface24()->load("sky.mcg", 0, 0) || !page.create(kWidth, kHeight, 0)) {
        scenario->manager->destroyWindow("text");
        return;
    }
    viewport->showLayer(kSky, 9, 0);

    FCPrintArea area;
    area.attachWindow(viewport);
    area.surface = &page;
    area.layer = box;
    area.flags |= FCPrintArea::kThroughLayer;
    area.area = kBox;
    area.indent = 10;
    area.startOffset = FCPoint(0, 8);
    area.background = 0;
    area.setFont(24, 400, 0, 1, 128, nullptr);
    area.linePitch = 30;
    area.kinsoku = kKinsoku;
    // Outlined glyphs in palette mode: text colour and outline colour are
    // entry 1 of the area's tables (paletteBase 16).
    area.paletteMode = 1;
    area.paletteBase = 16;
    area.textColours[1] = RGB(255, 250, 235);
    area.outlineColours[1] = RGB(40, 50, 120);
    area.styleFlags = FCPrintArea::kOutline;
    area.hitret.data.manager = scenario->manager;
    area.hitretParameter = 50;
    area.clearArea(FCPrintArea::kClearFlush);
    viewport->showLayer(kTextBox, 0, 12);

    demo_scene::announce("text-japanese");
    area.print(kJapanese, nullptr, nullptr, nullptr, FCPrintArea::kPrintFlush | FCPrintArea::kPrintWait);
    FCPrintArea::setWordWrap(true);
    demo_scene::announce("text-english");
    area.print(kEnglish, nullptr, nullptr, nullptr, FCPrintArea::kPrintFlush | FCPrintArea::kPrintWait);
    FCPrintArea::setWordWrap(false);

    viewport->fadeLayer(kTextBox, 12, 0, 1, 30);
    viewport->fadeLayer(kSky, 16, 0, 1, 40);
    scenario->manager->destroyWindow("text");
}
