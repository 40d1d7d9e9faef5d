#pragma once
// One parsed page: its block list, title, colours and faces, forms with their controls, image
// maps, named anchors and link stops.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/HTMLAttributes.h"
#include "html/HTMLBlocks.h"
#include "html/HTMLImageCache.h"
#include "html/HTMLTokenizer.h"

namespace tolvar {

class CHTMLWnd;  // the window that shows a page and owns its link and control windows
class CHTMLForm;
class CPageControls;  // the page's live form controls (PageControls.h)

struct CHTMLOption {
    std::string text;
    std::string value;
    bool selected = false;
};

// The live control made for a tag: the layout asks it for its size and tells it where it went
// (page coordinates). Without one, the layout reserves a placeholder box of a size made up
// from the tag and draws it.
class CHTMLControlView {
public:
    virtual HtmlPoint Size() const = 0;  // width and height
    virtual void Place(const HtmlRect& rect) = 0;

protected:
    ~CHTMLControlView() = default;
};

// An INPUT, SELECT or TEXTAREA as the page wrote it: the tag, its attributes, and what the
// parser read for it (options of a SELECT, lines of a TEXTAREA). The form controls bound to
// tax fields are made from these.
class CHTMLControlTag {
public:
    HtmlTag tag = HtmlTag::INPUT;
    CHTMLAttributeList attributes;
    std::string type;  // TYPE lower-cased ("text" when not given); INPUT only
    CHTMLForm* form = nullptr;
    CSection* paragraph = nullptr;  // where it sits in the text; null for hidden controls
    std::vector<CHTMLOption> options;
    std::vector<std::string> lines;
    CHTMLControlView* view = nullptr;  // not owned
    HtmlRect box;                      // where the layout put it, in page coordinates
};

// One FORM, or the form made for controls outside any FORM.
class CHTMLForm {
public:
    std::string method;
    std::string action;
    bool implicit = false;
    std::vector<std::unique_ptr<CHTMLControlTag>> controls;
    int SingleLineEditCount() const;
};

struct CHTMLMapArea {
    enum Shape { kRect, kCircle, kPolygon };
    Shape shape = kRect;
    HtmlRect box;                   // rectangle (inclusive), or the circle's bounding box
    std::vector<HtmlPoint> points;  // polygon
    std::string link;               // empty with NOHREF
    bool noHref = false;
    std::string frameTarget;
    int linkNumber = 0;
    // The area of AREA's attributes; false when COORDS hold too few numbers for the shape.
    bool FromAttributes(const CHTMLAttributeList& attrs);
};

class CHTMLImageMap {
public:
    std::string name;  // upper-cased
    std::vector<CHTMLMapArea> areas;
};

// A link stop: the invisible focus window that lets Tab move from link to link, for a link or
// an image map, in page order.
class CHTMLUrlWnd {
public:
    std::string target;
    std::string frameTarget;
    int linkNumber = 0;
    CSection* paragraph = nullptr;
    CHTMLImageMap* map = nullptr;
};

struct CHTMLNamedAnchor {
    std::string name;  // upper-cased
    CSection* paragraph = nullptr;
    int position = 0;  // text position in the paragraph
};

class CHTMLDocument {
public:
    using ScriptHandler = std::function<void(const std::string& language, const std::string& text)>;

    CHTMLDocument();
    ~CHTMLDocument();
    CHTMLDocument(const CHTMLDocument&) = delete;
    CHTMLDocument& operator=(const CHTMLDocument&) = delete;

    // Forgets the page: blocks, title, colours set by BODY, forms, maps, anchors and link
    // stops. The faces, weight, owner and script handler stay.
    void Clear();

    void AppendBlock(CBlockList& list, std::unique_ptr<CSectionBase> block);
    CBlockList& Blocks() { return blocks_; }
    const CBlockList& Blocks() const { return blocks_; }

    CHTMLForm& AddForm();
    const std::vector<std::unique_ptr<CHTMLForm>>& Forms() const { return forms_; }
    void AddMap(std::unique_ptr<CHTMLImageMap> map) { maps_.push_back(std::move(map)); }
    const std::vector<std::unique_ptr<CHTMLImageMap>>& Maps() const { return maps_; }
    const CHTMLImageMap* FindMap(std::string_view upperName) const;
    void AddAnchor(CHTMLNamedAnchor anchor) { anchors_.push_back(std::move(anchor)); }
    const std::vector<CHTMLNamedAnchor>& Anchors() const { return anchors_; }
    const CHTMLNamedAnchor* FindAnchor(std::string_view name) const;  // any case
    CHTMLUrlWnd& AddUrlWnd();
    const std::vector<std::unique_ptr<CHTMLUrlWnd>>& UrlWnds() const { return urlWnds_; }
    // The live controls the binding pass made for the forms' controls; they go with the page.
    CPageControls* Controls() const { return controls_.get(); }
    void SetControls(std::unique_ptr<CPageControls> controls);

    // After a parse that stopped half-way, link stops and anchors may name paragraphs that
    // never reached a block list; those references are dropped.
    void DropDanglingReferences();

    std::string title;
    HtmlColor textColor = HtmlRgb(0, 0, 0);
    HtmlColor linkColor = HtmlRgb(0, 0, 255);
    HtmlColor bgColor = HtmlRgb(255, 255, 255);
    std::string backgroundImage;
    std::string proportionalFace = "Arial";
    std::string fixedFace = "Courier New";
    int fontWeight = 400;
    int baseFontPoints = 12;  // scales the gaps between blocks
    CHTMLImageCache images;   // kept from page to page
    CHTMLWnd* owner = nullptr;
    ScriptHandler scriptHandler;

private:
    CBlockList blocks_;
    std::vector<std::unique_ptr<CHTMLForm>> forms_;
    std::vector<std::unique_ptr<CHTMLImageMap>> maps_;
    std::vector<CHTMLNamedAnchor> anchors_;
    std::vector<std::unique_ptr<CHTMLUrlWnd>> urlWnds_;
    std::unique_ptr<CPageControls> controls_;  // last: they refer to the forms' controls
};

}  // namespace tolvar
