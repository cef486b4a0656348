// The WPG module: libwpg's parse of a WordPerfect graphics file, its drawing calls passed on to
// the program as plain properties (see formats/wpg_module.h). Kept out of the program so that
// libwpg, librevenge and libwpd are loaded at the first WPG file read, not at every start.

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwpg/libwpg.h>

#include "formats/wpg_module.h"

namespace {

using librevenge::RVNGPropertyList;

TWpgProperties Plain(const RVNGPropertyList& list) {
  TWpgProperties out;
  RVNGPropertyList::Iter i(list);
  for (i.rewind(); i.next();) {
    if (const librevenge::RVNGPropertyListVector* items = i.child()) {
      std::vector<TWpgProperties> plain;
      plain.reserve(items->count());
      for (unsigned long k = 0; k < items->count(); ++k) plain.push_back(Plain((*items)[k]));
      out.children.emplace_back(i.key(), std::move(plain));
      continue;
    }
    const librevenge::RVNGProperty* p = i();
    if (p == nullptr) continue;
    if (std::string(i.key()) == "office:binary-data") {
      // Kept as its bytes; its text would be the same bytes in base64.
      const librevenge::RVNGBinaryData binary(p->getStr());
      out.binary.emplace();
      if (binary.size() != 0 && binary.getDataBuffer() != nullptr)
        out.binary->assign(binary.getDataBuffer(), binary.getDataBuffer() + binary.size());
      continue;
    }
    out.values[i.key()] = TWpgProperty{p->getDouble(), p->getStr().cstr()};
  }
  return out;
}

// librevenge's drawing interface onto the program's: the calls that draw, the rest ignored.
class TDrawingCalls : public librevenge::RVNGDrawingInterface {
 public:
  explicit TDrawingCalls(TWpgDrawing& to) : to_(to) {}

  // True when a call's properties could not be passed on (no memory for them).
  bool failed = false;

  void startPage(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::StartPage, list); }
  void setStyle(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::SetStyle, list); }
  void drawRectangle(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::DrawRectangle, list); }
  void drawEllipse(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::DrawEllipse, list); }
  void drawPolyline(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::DrawPolyline, list); }
  void drawPolygon(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::DrawPolygon, list); }
  void drawPath(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::DrawPath, list); }
  void drawGraphicObject(const RVNGPropertyList& list) override { Pass(&TWpgDrawing::DrawGraphicObject, list); }

  void startDocument(const RVNGPropertyList&) override {}
  void endDocument() override {}
  void setDocumentMetaData(const RVNGPropertyList&) override {}
  void defineEmbeddedFont(const RVNGPropertyList&) override {}
  void endPage() override {}
  void startMasterPage(const RVNGPropertyList&) override {}
  void endMasterPage() override {}
  void startLayer(const RVNGPropertyList&) override {}
  void endLayer() override {}
  void startEmbeddedGraphics(const RVNGPropertyList&) override {}
  void endEmbeddedGraphics() override {}
  void openGroup(const RVNGPropertyList&) override {}
  void closeGroup() override {}
  void drawConnector(const RVNGPropertyList&) override {}
  void startTextObject(const RVNGPropertyList&) override {}
  void endTextObject() override {}
  void startTableObject(const RVNGPropertyList&) override {}
  void openTableRow(const RVNGPropertyList&) override {}
  void closeTableRow() override {}
  void openTableCell(const RVNGPropertyList&) override {}
  void closeTableCell() override {}
  void insertCoveredTableCell(const RVNGPropertyList&) override {}
  void endTableObject() override {}
  void insertTab() override {}
  void insertSpace() override {}
  void insertText(const librevenge::RVNGString&) override {}
  void insertLineBreak() override {}
  void insertField(const RVNGPropertyList&) override {}
  void openOrderedListLevel(const RVNGPropertyList&) override {}
  void openUnorderedListLevel(const RVNGPropertyList&) override {}
  void closeOrderedListLevel() override {}
  void closeUnorderedListLevel() override {}
  void openListElement(const RVNGPropertyList&) override {}
  void closeListElement() override {}
  void defineParagraphStyle(const RVNGPropertyList&) override {}
  void openParagraph(const RVNGPropertyList&) override {}
  void closeParagraph() override {}
  void defineCharacterStyle(const RVNGPropertyList&) override {}
  void openSpan(const RVNGPropertyList&) override {}
  void closeSpan() override {}
  void openLink(const RVNGPropertyList&) override {}
  void closeLink() override {}

 private:
  // These are called from inside libwpg, which cannot pass an exception on: nothing may leave
  // here. The program's drawing keeps its own exceptions (ParseWpg); what fails here is the
  // copy of the properties, after which the rest of the file is passed over.
  void Pass(void (TWpgDrawing::*call)(const TWpgProperties&), const RVNGPropertyList& list) noexcept {
    if (failed) return;
    try {
      (to_.*call)(Plain(list));
    } catch (...) {
      failed = true;
    }
  }

  TWpgDrawing& to_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) bool TessParseWpg(const uint8_t* data, size_t size,
                                                                    TWpgDrawing* drawing) {
  // The program calls this across the module's edge: nothing may be thrown back to it either.
  try {
    librevenge::RVNGStringStream stream(data, static_cast<unsigned>(size));
    TDrawingCalls calls(*drawing);
    return libwpg::WPGraphics::parse(&stream, &calls) && !calls.failed;
  } catch (...) {
    return false;
  }
}
