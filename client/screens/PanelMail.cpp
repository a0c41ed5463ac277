/*
 * Shows the gifts held by GiftManager as rows and sends a claim when a row's button is clicked.
 * SetScrollContents draws the list on OnIn and again on each receive acknowledgement, reusing the
 * rows in m_SlotList and cloning the template row when there are too few. UIMailSlot takes one
 * gift, passes it to its UIMailRewardSlot and runs a coroutine for the time left. A click changes
 * nothing on screen by itself, as the redraw waits for the acknowledgement.
 */
#include "client/screens/PanelMail.h"

#include <string>

#include "client/content/AssetLoaderImage.h"
#include "client/content/CReferenceManager.h"
#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/flow/GiftManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using Osvek::NetworkCommon::CGiftInfo;
using Osvek::NetworkCommon::EItemType;
using GOU = GameObjectUtility;
using VRAXAssets::AssetEnum;
using VRAXAssets::AssetLoaderImage;
using VRAXAssets::ResourceCallback;
using VRAXAssets::ResourceManager;

constexpr engine::Color kRowColor{0.16f, 0.32f, 0.62f, 1};
constexpr engine::Color kAcceptColor{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kBackColor{0.85f, 0.2f, 0.2f, 1};
constexpr engine::Color kEmptyColor{0.95f, 0.85f, 0.2f, 1};
constexpr float kRowHeight = 90;

// Ticks count 100 ns, so 1e7 of them make a second: an expiry 600,000,000 ticks ahead gives 60.0,
// and a past one gives a negative number. The subtraction comes before the conversion to double,
// because full tick counts can be too large for a double to hold exactly.
double SecondsUntil(Osvek::NetworkCommon::DateTime time) {
    const std::int64_t now = ClientSeams::ServerTime().ServerTime().Ticks();
    return static_cast<double>(time.Ticks - now) / 1e7;
}

// Puts a delivered icon on the texture widget, unless either is gone by then.
ResourceCallback IconCallback(const engine::Ref<ui::UITexture>& target) {
    return VRAXAssets::MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
        [target](bool, const std::string&, AssetEnum, const engine::AssetHandle& asset) {
            if (ui::UITexture* texture = target.Get())
                if (auto t = AssetLoaderImage::TextureOf(asset)) texture->mainTexture = std::move(t);
        });
}

}  // namespace

// ---- The reward part.

void UIMailRewardSlot::Awake() {
    m_textureItemIcon = menu::Find<ui::UITexture>(*GetGameObject(), "Icon");
    m_labelCount = menu::Find<ui::UILabel>(*GetGameObject(), "Count");
}

// Returns a blank component and copies no fields, so a cloned row looks up its own widgets in
// Awake and does not point at those of its source.
std::unique_ptr<engine::Component> UIMailRewardSlot::Clone() const {
    return std::make_unique<UIMailRewardSlot>();
}

void UIMailRewardSlot::InitSlot(const CGiftInfo* gift) {
    if (!gift) return;
    if (ui::UITexture* icon = m_textureItemIcon.Get()) {
        switch (gift->ItemType) {
            case EItemType::Skill:
                // A skill icon is returned at once, while the two currency icons below come
                // through a callback. An ID without a skill row leaves the icon as it is.
                if (auto skill = DataManager::Instance().GetSkillRef(gift->ItemID))
                    GOU::SafeMainTexture(icon, AssetLoaderImage::TextureOf(ResourceManager::GetSkillIcon(
                                                   skill->IconAsset.value_or(""))));
                break;
            case EItemType::Diamond:
                ResourceManager::GetRewardIcon("IconDiamond", IconCallback(icon));
                break;
            case EItemType::Gold:
                ResourceManager::GetRewardIcon("IconGold", IconCallback(icon));
                break;
            default:
                // A reused row must not keep the icon of the gift it showed before.
                icon->mainTexture = nullptr;
                break;
        }
    }
    // A single item shows no number: an amount of 1 gives an empty label and 5 gives "x5". Amounts
    // of zero or less are blank too.
    GOU::SafeText(m_labelCount.Get(),
                  gift->ItemAmount < 2 ? std::string() : Utility::SafeStringFormat("x{0}", gift->ItemAmount));
}

// ---- One row.

void UIMailSlot::Awake() {
    m_btnAccept = menu::FindObject(*GetGameObject(), "BtnAccept");
    m_labelDesc = menu::Find<ui::UILabel>(*GetGameObject(), "Desc");
    m_labelTime = menu::Find<ui::UILabel>(*GetGameObject(), "Time");
    m_SlotInfo = menu::Find<UIMailRewardSlot>(*GetGameObject(), "Reward");
    GOU::SafeSetClickEvent(m_btnAccept.Get(), [this](engine::GameObject*) { OnClick(); });
}

std::unique_ptr<engine::Component> UIMailSlot::Clone() const {
    return std::make_unique<UIMailSlot>();
}

void UIMailSlot::InitSlot(const CGiftInfo* gift) {
    // Cleared before the null test, so a row given no gift has an ID that OnClick refuses to send.
    m_GiftID = 0;
    if (!gift) return;
    m_GiftID = gift->GiftID;
    // The gift type's number serves as the ID in the gift box table, which supplies the
    // description key to localize.
    if (auto box = VRAX::ReferenceTable::CReferenceManager::Instance().FindRefGiftBox(
            static_cast<std::int32_t>(gift->GiftType)))
        GOU::SafeText(m_labelDesc.Get(), LocalizeUtility::Localize(box->Desc.value_or("")));
    if (m_SlotInfo) m_SlotInfo->InitSlot(gift);
    if (gift->ExpirationTime) {
        UtilCoroutine::PlayCoroutine(m_TimeCoroutine, TimeCoroutine(*gift->ExpirationTime), this);
    } else {
        // A reused row must not count down to the expiry of the gift it showed before.
        UtilCoroutine::ClearCoroutine(m_TimeCoroutine, this);
        GOU::SafeText(m_labelTime.Get(), "");
    }
}

// Takes the expiry by value, because the coroutine outlives the InitSlot call and must not refer
// back to the gift it came from.
engine::Routine UIMailSlot::TimeCoroutine(Osvek::NetworkCommon::DateTime expiration) {
    while (true) {
        const double remaining = SecondsUntil(expiration);
        GOU::SafeText(m_labelTime.Get(), UIUtility::GetTimeString(remaining, false));
        // Tested after the label is written, so the text for zero time left still appears. The row
        // itself stays until the next SetScrollContents leaves the expired gift out.
        if (remaining <= 0) co_return;
        co_await engine::NextFrame();
    }
}

// Sends the ID and leaves the row alone; the acknowledgement brings the redraw through
// OnReceiveGift.
void UIMailSlot::OnClick() {
    if (m_GiftID <= 0) return;
    if (RunNetworkManager* net = RunNetworkManager::Instance()) net->SendReceiveGiftReq(m_GiftID);
}

// ---- The popup.

void PanelMail::Awake() {
    engine::GameObject& root = *GetGameObject();
    m_BtnBack = menu::FindObject(root, "BtnBack");
    m_EmptyObj = menu::FindObject(root, "Empty");
    m_ScrollView = menu::Find<ui::UIScrollView>(root, "ScrollView");
    m_Grid = menu::Find<MenuGrid>(root, "ScrollView/Grid");
    m_ScrollContents = menu::FindObject(root, "ScrollView/Grid/Row");
    GOU::SafeSetClickEvent(m_BtnBack.Get(), [this](engine::GameObject*) { OutNow(false); });
    // Each reposition of the grid starts IntroStep, so the view goes back to its start after every
    // redraw, including the one after a claim.
    if (m_Grid) m_Grid->onReposition = [this] { StartCoroutine(IntroStep()); };
    if (m_ScrollContents) {
        // The template row is also the first entry of m_SlotList: it shows the first gift and is
        // the source for clones. It is switched off here until SetScrollContents has a gift for
        // it.
        if (auto* slot = m_ScrollContents->GetComponent<UIMailSlot>()) m_SlotList.emplace_back(slot);
        m_ScrollContents->SetActive(false);
    }
    // Kept as a member so that OnOut removes the same delegate that OnIn added.
    m_onReceiveGift = [this](std::int64_t giftID) { OnReceiveGift(giftID); };
}

void PanelMail::OnIn(bool /*isFirstCall*/) {
    if (RunNetworkManager* net = RunNetworkManager::Instance())
        net->OnReceiveGiftAckEventDelegate.Add(m_onReceiveGift);
    SetScrollContents();
}

// Pairs with the Add in OnIn; without it a closed popup would go on redrawing its rows and a
// second showing would add the delegate again.
void PanelMail::OnOut(bool /*isCloseAll*/) {
    if (RunNetworkManager* net = RunNetworkManager::Instance())
        net->OnReceiveGiftAckEventDelegate.Remove(m_onReceiveGift);
}

// The ID is not needed, as the whole list is drawn again from GiftManager.
void PanelMail::OnReceiveGift(std::int64_t /*giftID*/) {
    SetScrollContents();
}

void PanelMail::SetScrollContents() {
    if (!m_Grid || !m_ScrollContents) return;
    // Counts the rows in use and is also the index of the next free row. With gifts A, B (expired)
    // and C and one row in the list, A takes row 0, B is skipped, C gets a cloned row 1, and the
    // count ends at 2.
    std::size_t shown = 0;
    const auto& gifts = GiftManager::Instance()->GiftInfos();
    if (gifts) {
        for (const CGiftInfo& gift : *gifts) {
            // Gifts without an expiry time always pass this test.
            if (gift.ExpirationTime && SecondsUntil(*gift.ExpirationTime) <= 0) continue;
            UIMailSlot* slot = nullptr;
            if (shown < m_SlotList.size()) {
                slot = m_SlotList[shown].Get();
            } else {
                slot = UIUtility::CreateObject<UIMailSlot>(m_ScrollContents.Get(), m_Grid->GetTransform());
                // If no clone can be made the loop stops, and the rows filled so far are still
                // laid out and shown.
                if (!slot) break;
                m_SlotList.emplace_back(slot);
            }
            if (!slot) continue;
            slot->GetGameObject()->SetName(Utility::SafeStringFormat("{0:00}_Slot", static_cast<int>(shown)));
            // The row is switched on before InitSlot, which may start the countdown coroutine on
            // it.
            slot->GetGameObject()->SetActive(true);
            slot->InitSlot(&gift);
            ++shown;
        }
    }
    // Surplus rows are hidden and kept, ready for a longer list later.
    for (std::size_t i = shown; i < m_SlotList.size(); ++i)
        if (UIMailSlot* slot = m_SlotList[i].Get()) slot->GetGameObject()->SetActive(false);
    m_Grid->SetEnabled(true);
    m_Grid->Reposition();
    // Goes by the rows shown and not by the list, so a list of nothing but expired gifts also
    // counts as empty.
    GOU::SafeSetActive(m_EmptyObj.Get(), shown == 0);
}

engine::Routine PanelMail::IntroStep() {
    // Lets a frame pass after the reposition before the scroll position is reset. The view is
    // looked up after the wait, since it may be gone by then.
    co_await engine::NextFrame();
    if (ui::UIScrollView* view = m_ScrollView.Get()) view->ResetPosition();
}

void PanelMail::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    menu::Box(root, "Background", {0, 0, 0}, 600, 440, 0, engine::Color(0.08f, 0.08f, 0.12f, 1));
    menu::Button(root, "BtnBack", {260, 190, 0}, 60, 40, 5, kBackColor, "X");
    engine::GameObject* empty = ui::build::Child(root, "Empty", {0, 0, 0});
    menu::Box(*empty, "Mark", {0, 0, 0}, 200, 60, 3, kEmptyColor);
    engine::GameObject* view = ui::build::Child(root, "ScrollView", {0, 140, 0});
    ui::build::Panel(*view, 11);
    view->AddComponent<ui::UIScrollView>();
    engine::GameObject* grid = ui::build::Child(*view, "Grid");
    // The row height of 90 plus 10 gives a step of 100, which leaves a gap of 10 between rows.
    grid->AddComponent<MenuGrid>()->cellHeight = kRowHeight + 10;
    engine::GameObject* row = ui::build::Child(*grid, "Row");
    menu::Box(*row, "Background", {0, 0, 0}, 560, static_cast<int>(kRowHeight), 1, kRowColor);
    ui::build::Label(*row, "Desc", {-120, 20, 0}, 300, 30, 2);
    ui::build::Label(*row, "Time", {-120, -20, 0}, 300, 30, 2);
    engine::GameObject* reward = ui::build::Child(*row, "Reward", {-230, 0, 0});
    auto* icon = ui::build::Child(*reward, "Icon")->AddComponent<ui::UITexture>();
    icon->width = 60;
    icon->height = 60;
    icon->depth = 2;
    ui::build::Label(*reward, "Count", {0, -35, 0}, 60, 20, 3);
    // The slot components are added after the children they look up, and UIMailSlot after this
    // one, because its Awake searches for the UIMailRewardSlot on "Reward".
    reward->AddComponent<UIMailRewardSlot>();
    menu::Button(*row, "BtnAccept", {210, 0, 0}, 100, 50, 3, kAcceptColor, "OK");
    row->AddComponent<UIMailSlot>();
    root.AddComponent<PanelMail>();
}

}  // namespace client
