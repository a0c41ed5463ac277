#!/usr/bin/env python3
"""Writes the sample content set: the reference tables (tables/*.ref) and the per-match tables that the
game server sends before a match (ingame/*.txt). Change this script and run it again rather than editing
the generated files. The layout of the rooms follows data/maps (room id = Y x width + X + 1)."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))


def cell(v):
    if v is None:
        raise ValueError("absent cells are written by leaving them off the end of a row")
    if isinstance(v, bool):
        return "1" if v else "0"
    s = str(v)
    if ";" in s or "##" in s:
        raise ValueError("a cell cannot hold ';' or '##': " + s)
    return s


def table_text(rows, text_key):
    # Integer cells ignore white space, so rows of integer-keyed tables start on a line of their own;
    # a text key would keep the line break, so those rows follow each other on one line.
    sep = "##" if text_key else "##\n"
    return sep.join(";".join(cell(c) for c in row) for row in rows)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


TABLES = {}
INGAME = {}


def ref(name, rows, text_key=False):
    TABLES[name] = table_text(rows, text_key)


def ingame(name, rows, text_key=False):
    INGAME[name] = name + "@@" + table_text(rows, text_key)


# ---- maps and rooms ------------------------------------------------------------------------------

GRIDS = {1: 3, 2: 5}  # room group -> grid width (data/maps grid-3x3 and grid-5x5)


def room_rows(group, width, order):
    rows = []
    for rid in order:
        x, y = (rid - 1) % width, (rid - 1) // width
        corner = x in (0, width - 1) and y in (0, width - 1)
        centre = x == width // 2 and y == width // 2
        # ID, RoomIndex, PlayerSpawn, ChestSpawn, MonsterSpawn, SpawnRoomID, X, Y, RestrictionStartPoint
        rows.append([group, rid, True, not centre, corner, rid, x, y, centre])
    return rows


room_groups = room_rows(1, 3, [3, 1, 2, 6, 4, 5, 9, 7, 8])  # the 3 x 3 layout, deliberately shuffled
room_groups += room_rows(2, 5, range(1, 26))
ref("RefRoomGroup", room_groups)

# ID, RoomGroupID, RestrictionGroupID, ChestSpawnGroupID, MonsterSpawnGroupID, MaxPlayerPerRoom,
# MaxChestPerRoom, MaxMonsterPerRoom. Map 99 is the tutorial; map 4 names a room group that does not exist.
MAPS = [
    [1, 1, 1, 1, 1, 4, 2, 1],
    [2, 2, 2, 2, 2, 4, 2, 1],
    [99, 1, 1, 3, 3, 4, 1, 1],
    [4, 77, 1, 1, 1, 4, 2, 1],
]
ref("RefMap", MAPS)
ref("RefRoom", [[1, 1], [2, 2], [3, 3]])
ref("RefMapGroup", [[1, 1, 70], [1, 2, 30], [2, 99, 100]])

# The restricted area closes in five phases; the phases share their group ID.
PHASES = [  # start ms, interval ms, safe radius, damage, damage interval ms
    (20000, 20000, 120, 10, 1000),
    (10000, 20000, 60, 10, 1000),
    (10000, 20000, 30, 15, 1000),
    (10000, 20000, 20, 20, 500),
    (10000, 20000, 4, 25, 500),
]
ref("RefRestrictionGroup",
    [[1, 0] + list(p) for p in PHASES] + [[2, 1] + list(p) for p in PHASES[:3]])
ref("RefMatchGroup", [
    # MatchGroupID, PlayCountStart, PlayCountEnd, MaxGameStartPlayer, AIPlayerMatchingOnOff,
    # AIPlayerMatchingPlayerCnt, AIPlayerMatchingTime, MaxMatchingTime, MapGroupID, AITypeGroupID,
    # AIPresetGroupID
    [1, 0, 10, 16, True, 1, 10, 30, 1, 1, 1],
    [2, 11, 99999, 16, False, 4, 20, 60, 1, 2, 2],
])

# ---- chests, items, monsters ----------------------------------------------------------------------

# ID, Rarity, Asset, DropItemGroupID, TotalDropItemCount, Name, IconAsset
CHESTS = [
    [1, 1, "Chest_Common", 1, 1, "Chest_Name_Common", "Minimap_Chest_Common"],
    [2, 2, "Chest_Rare", 1, 2, "Chest_Name_Rare", "Minimap_Chest_Rare"],
    [3, 3, "Chest_Epic", 2, 2, "Chest_Name_Epic", "Minimap_Chest_Epic"],
    [4, 4, "Chest_Legendary", 2, 3, "Chest_Name_Legendary", "Minimap_Chest_Legendary"],
]
ref("RefChest", CHESTS)
# Two chest points per room in data/maps: at most two chests per spawn room.
chest_spawn = []
for rid in (1, 2, 3, 4, 6, 7, 8, 9):
    chest_spawn.append([1, rid, 1 + rid % 4, 1 + rid % 2])
for rid in range(1, 26):
    if rid != 13:
        chest_spawn.append([2, rid, 1 + rid % 4, 1 + rid % 2])
chest_spawn.append([3, 1, 1, 1])
ref("RefChestSpawnGroup", chest_spawn)

# ID, Name, Type, Rarity, AssetName, IconName, ItemEffectGroupID. Item 100 is the start item; 105 has
# slot 0 and is never held; 106 names an effect group that does not exist.
ITEMS = [
    [100, "Item_Name_Sword", 1, 1, "Item_Sword_01", "ItemIcon_Sword_01", 1],
    [101, "Item_Name_Shield", 2, 2, "Item_Shield_01", "ItemIcon_Shield_01", 2],
    [102, "Item_Name_Helmet", 3, 3, "Item_Helmet_01", "ItemIcon_Helmet_01", 3],
    [103, "Item_Name_Cloak", 4, 4, "Item_Cloak_01", "ItemIcon_Cloak_01", 4],
    [104, "Item_Name_Shoes", 5, 1, "Item_Shoes_01", "ItemIcon_Shoes_01", 5],
    [105, "Item_Name_Trinket", 0, 2, "Item_Trinket_01", "ItemIcon_Trinket_01", 5],
    [106, "Item_Name_Broken", 1, 4, "Item_Sword_02", "ItemIcon_Sword_02", 999],
]
ref("RefIngameItem", ITEMS)
# ID, Type, Value1, Value2. Group 1 has twelve effects (the simulation takes the first ten); group 4
# holds the shock-wave effect (type 4).
effects = [[1, 1 + i % 3, 10 + i, i] for i in range(12)]
effects += [[2, 2, 15, 0], [2, 3, 5, 0], [3, 3, 20, 0], [4, 4, 30, 2], [4, 1, 5, 0], [5, 5, 10, 0]]
ref("RefItemEffectGroup", effects)
ref("RefItemGroup", [[1, 100, 50], [1, 101, 50], [2, 102, 40], [2, 103, 40], [2, 104, 20]])
ref("RefDropItemGroup", [[1, 100, 60], [1, 101, 40], [2, 102, 30], [2, 103, 30], [2, 104, 40]])

# ID, Rarity, HP, ATK, Asset, AIType, DefenseRange, DropItemGroupID, TotalDropItemCount, Name, IconAsset
MONSTERS = [
    [1, 1, 100, 10, "Monster_Slime", 1, 4, 1, 1, "Monster_Name_Slime", "Minimap_Monster_Slime"],
    [2, 3, 250, 20, "Monster_Golem", 2, 6, 2, 2, "Monster_Name_Golem", "Minimap_Monster_Golem"],
]
ref("RefMonster", MONSTERS)
ref("RefMonsterSpawnGroup", [[1, 1, 1, 1], [1, 9, 2, 1], [2, 1, 1, 1], [2, 5, 1, 1], [2, 21, 2, 1],
                             [2, 25, 2, 1], [3, 1, 1, 1]])

# ---- bots -----------------------------------------------------------------------------------------

# ID, Type, FindTargetType, DistantType, RunoutRate, ChaseRate, HitRate, HitDecisionDelay, SkillRate,
# SkillRandomExeRate, SkillDecisionDelay, ComboDecreaseRate, ComboDecreaseMax, IdleStateMinTime,
# IdleStateMaxTime, ChaseStateMinTime, ChaseStateMaxTime, RunoutStateMinTime, RunoutStateMaxTime,
# MoveRateWhenRst, MoveDecisionDelayWhenRst, MoveRate, MoveDecisionDelay, ItemFarmingRate,
# ItemFarmingDelay, MinJumpRate, MaxJumpRate
AITYPES = [
    [1, 1, 0, 0, 20, 50, 60, 300, 30, 10, 1000, 10, 3, 500, 1500, 2000, 4000, 1000, 2000,
     80, 1000, 20, 5000, 50, 1000, 300, 900],
    [2, 2, 1, 1, 10, 70, 75, 200, 50, 20, 800, 5, 2, 300, 1000, 3000, 5000, 800, 1500,
     90, 800, 30, 4000, 70, 800, 400, 950],
    [3, 3, 5, 2, 30, 40, 90, 100, 70, 30, 500, 3, 1, 200, 800, 2500, 4500, 500, 1000,
     95, 500, 40, 3000, 90, 500, 500, 1000],
]
ref("RefAIType", AITYPES)
ref("RefAITypeGroup", [[1, 1, 60], [1, 2, 40], [2, 2, 50], [2, 3, 50]])
ref("RefAIPreset", [[1, "Bot_Alpha", 1, 1], [2, "Bot_Beta", 2, 4], [3, "Bot_Gamma", 1, 7]])
ref("RefAIPresetGroup", [[1, "Bot_Alpha", 1, 1], [1, "Bot_Beta", 2, 4], [2, "Bot_Gamma", 1, 7]])
ref("RefAICustomizeGroup", [[1, 1001], [1, 1002], [1, 1003], [2, 1015], [2, 1016], [2, 1007]])

# ---- characters and outfits -----------------------------------------------------------------------

# ID, Type, PrefabName_L, MaterialName_L, PrefabName_R, MaterialName_R. One part per slot 1-14; the
# shoulder (8) and bracelet (9) have both sides; the hat (11) has side R filled, which is never loaded;
# materials "" and "0" both mean none.
SLOTS = ["BaseBody", "Hair", "Face", "Beard", "Earrings", "Mask", "Armor", "Shoulder", "Bracelet", "Belt",
         "Hat", "Weapon", "Shield", "Cape"]
parts = []
for i, slot in enumerate(SLOTS, start=1):
    pid = 1000 + i
    left, mat = slot + "_01", "Mat_" + slot + "_01"
    if i in (8, 9):
        parts.append([pid, i, left + "_L", mat, left + "_R", mat])
    elif i == 11:
        parts.append([pid, i, left, mat, left + "_R", mat])
    elif i == 5:
        parts.append([pid, i, left, ""])
    elif i == 6:
        parts.append([pid, i, left, "0"])
    else:
        parts.append([pid, i, left, mat])
parts += [[1015, 1, "BaseBody_02", "Mat_BaseBody_02"], [1016, 2, "Hair_02", "Mat_Hair_02"],
          [1017, 3, "Face_02", "Mat_Face_02"], [1018, 4, "Beard_02", "Mat_Beard_02"]]
ref("RefCustomizeParts", parts)
# ID, ColorVariation, Tab, CustomizePartsID, IconName: every tab with an entry of no colour and one of
# colour 2 (black).
ref("RefCustomizeCharacter", [
    [1, 0, 1, 1001, "Customize_BaseBody_01"], [2, 2, 1, 1015, "Customize_BaseBody_02"],
    [3, 0, 2, 1002, "Customize_Hair_01"], [4, 2, 2, 1016, "Customize_Hair_02"],
    [5, 0, 3, 1003, "Customize_Face_01"], [6, 2, 3, 1017, "Customize_Face_02"],
    [7, 0, 4, 1004, "Customize_Beard_01"], [7, 2, 4, 1018, "Customize_Beard_02"],
])
ref("RefCustomizePartsGroup", [[1, 1005], [1, 1006], [1, 1007], [2, 1008], [2, 1009], [2, 1011],
                               [3, 1012], [3, 1013], [3, 1014]])
# ID, SortID, Rarity, Name, Desc, IconName, CustomizePartsGroupID, CostType, CostValue. Set 4 names a
# group that does not exist and is never offered.
ref("RefCustomizeSet", [
    [1, 3, 1, "Set_Name_Rogue", "Set_Desc_Rogue", "SetIcon_Rogue", 1, 0, 0],
    [2, 1, 3, "Set_Name_Knight", "Set_Desc_Knight", "SetIcon_Knight", 2, 1, 1500],
    [3, 2, 4, "Set_Name_Warlord", "Set_Desc_Warlord", "SetIcon_Warlord", 3, 2, 300],
    [4, 4, 2, "Set_Name_Ghost", "Set_Desc_Ghost", "SetIcon_Ghost", 404, 1, 800],
])
# ID, SortID, Name, Desc, Rarity, IconName, PrefabName, MaterialName, Type, Gender, IsCharacterPool
ref("RefCustomizeItem", [
    [1, 1, "CItem_Name_Cap", "CItem_Desc_Cap", 1, "CItemIcon_Cap", "Hat_01", "Mat_Hat_01", 11, 0, True],
    [2, 2, "CItem_Name_Cape", "CItem_Desc_Cape", 2, "CItemIcon_Cape", "Cape_01", "Mat_Cape_01", 14, 0, False],
    [3, 3, "CItem_Name_Mask", "CItem_Desc_Mask", 3, "CItemIcon_Mask", "Mask_01", "0", 6, 1, False],
])
# Rarity, ReplaceItemType, ItemAmount
ref("RefCustomizeItemReplace", [[1, 1, 100], [2, 1, 300], [3, 2, 20], [4, 2, 50]])

# ---- skills ---------------------------------------------------------------------------------------

SKILL_NAMES = ["Dash", "SuperJump", "ShadowStep", "ForceField", "RagingDeflect", "CalmingDeflect", "Freeze",
               "Pull", "Swap", "FlashCounter", "HealthIncrease", "PurpleZoneResistance", "Teleport"]
skills = []
for sid, name in enumerate(SKILL_NAMES, start=1):
    use_type = 2 if sid in (11, 12) else (0 if sid == 13 else 1)
    add_desc = "Skill_AddDesc_" + name if sid % 2 == 0 else "0"
    icon = "SkillIcon_" + name if sid != 10 else "SkillIcon_Missing"  # one icon that resolves to nothing
    level_group = 100 + sid if sid != 13 else 999  # skill 13's level group does not exist
    cost_type = 0 if sid == 1 else (1 if sid % 2 else 2)
    cost = 0 if sid == 1 else 500 * sid
    # ID, Order, Type, UseType, Name, Desc, AddDesc, IconAsset, EffectName, IsBuyable, GainRoute, CostType,
    # CostValue, MaxLevel, SkillLevelGroup
    skills.append([sid, 14 - sid, sid, use_type, "Skill_Name_" + name, "Skill_Desc_" + name, add_desc, icon,
                   "SkillEffect_" + name, sid != 3, sid % 3, cost_type, cost, 3, level_group])
ref("RefSkill", skills)


def level_value(sid, level):
    if sid == 11:
        return 100 + 50 * level  # health increase: the start health at this level
    return 10 * sid + 5 * level


levels, ingame_levels = [], []
for sid in range(1, 13):
    group = 100 + sid
    for level in (1, 2, 3):
        cool = 9000 - 1000 * level  # milliseconds
        row = [group, level, 1 if level < 3 else 2, 200 * level, cool, level_value(sid, level), level]
        levels.append(row + [0])
        ingame_levels.append([group, level, cool, row[5], row[6]])
    if sid == 1:
        levels.append([group, 2, 2, 9999, 1, 1, 1, 1])  # a second level-2 row: the first one wins
ref("RefSkillLevelGroup", levels)

# ---- configuration --------------------------------------------------------------------------------

COMMON = [
    ("RegionAvailableList", "eu,US,Asia"),
    ("NicknameMinCount", "2"),
    ("NicknameMaxCount", "12"),
    ("GameStartIngameItemID", "100"),
    ("GameStartCustomizeItemID", "1001"),
    ("IsShowMonsterOnMap", "1"),
    ("IsShowChestOnMap", "1"),
    ("IsShowEmptyChestOnMap", "0"),
    ("IsShowDeadMonsterOnMap", "0"),
    ("IsNotiPopUp", "1"),
    ("NotiCoolTime", "3600"),
    ("NotiURL", "0"),
    ("DiscordURL", ""),
    ("SurveyURL", "0"),
    ("BestPingIntervalTime", "30.5"),
    ("FriendlyMatchOtherSoundVolume", "250"),
]
ref("RefCommonConfig", COMMON, text_key=True)

INGAME_CONFIG = [
    ("PlayerStartHP", "100"),
    ("IsCameraLockOn", "1"),
    ("BallFirstDamage", "10"),
    ("PlayerRoomInTime", "3000"),
    ("PlayerRoomOutTime", "1000"),
    ("BallSpawnTime", "1000"),
    ("IsBallSpawnOnDeath", "1"),
    ("RoomSideLength_TopView", "80"),
    ("RoomSideLength_BackView", "80"),
    ("PlayableAreaSideLength_TopView", "60"),
    ("PlayableAreaSideLength_BackView", "60"),
    ("DoorOpenTimeMS", "3000"),
    ("IngameChestOpenTime", "1.5"),
    ("PIDEndsOddView", "0"),
    ("PIDEndsEvenView", "0"),
    ("HpUISliceValue", "10"),
    ("RoomRenderingType_TopView", "1"),
    ("RoomRenderingType_BackView", "2"),
    ("WallVisibilityType", "2"),
    ("EnhanceEffectBallSpeed_TopView", "12.5"),
    ("EnhanceEffectBallSpeed_BackView", "15"),
]
ref("RefIngameConfig", INGAME_CONFIG, text_key=True)
ref("RefTutorial", [("TutorialMapID", "99"), ("PauseCount", "3"), ("PauseDistance", "5")], text_key=True)
ref("RefRankPointRankingConfig", [("RankingReloadCooltime", "30"), ("RankingPageSize", "50")], text_key=True)
ref("RefDailyRankingConfig", [("DailyResetHourUTC", "0"), ("DailyRankingSize", "100")], text_key=True)

# ---- rankings, rewards, tips, links, gifts ----------------------------------------------------------

# StartRank, EndRank, ItemType, ItemID, ItemAmount. The band 5-20 overlaps 4-10: 4-10 comes first.
ref("RefDailyRankingReward", [[1, 1, 2, 0, 500], [2, 3, 2, 0, 300], [4, 10, 1, 0, 1000], [5, 20, 1, 0, 50]])
# ID, Type, StartRank, EndRank, ItemType, ItemID, ItemAmount, PointAmount
ref("RefReward", [[1, 1, 1, 1, 2, 0, 100, 30], [1, 1, 2, 10, 1, 0, 500, 20], [2, 2, 1, 100, 3, 5, 1, 10]])
# ID, GameTipDesc, IsUsing
ref("RefGameTip", [[1, "GameTip_Dash", 1], [2, "GameTip_Chest", 1], [3, "GameTip_Retired", 0]])
# ID, LocCode, PrivacyPolicyURL, TermsOfServiceURL. "en" twice: the first row wins.
ref("RefAgreePopUpURL", [
    [1, "en", "https://example.invalid/en/privacy", "https://example.invalid/en/terms"],
    [2, "ko", "https://example.invalid/ko/privacy", "https://example.invalid/ko/terms"],
    [3, "pt-BR", "https://example.invalid/pt-BR/privacy", "https://example.invalid/pt-BR/terms"],
    [4, "en", "https://example.invalid/en/old-privacy", "https://example.invalid/en/old-terms"],
])
# Type, Duration, Name, Desc
ref("RefGiftBox", [[1, 30, "Gift_Name_System", "Gift_Desc_System"],
                   [2, 7, "Gift_Name_DailyRanking", "Gift_Desc_DailyRanking"]])

# ---- per-match tables -----------------------------------------------------------------------------

ingame("AITypeData", AITYPES)
ingame("ChestData", [[c[0], c[1], c[2], c[5], c[6]] for c in CHESTS])
ingame("IngameConfigData", INGAME_CONFIG, text_key=True)
ingame("IngameItemData", ITEMS)
ingame("MapData", [[m[0], m[2]] for m in MAPS])
ingame("MonsterData", [[m[0], m[2], m[3], m[5], m[6]] for m in MONSTERS])
ingame("RestrictionGroupData", [[1] + list(p) for p in PHASES])
ingame("SkillData", [[sid, sid] for sid in range(1, 14)])
ingame("SkillLevelGroupData", ingame_levels)
# The client knows no registration for this name and skips it; it keeps the effects of the design table.
ingame("ItemEffectGroupData", effects)


# ---- localisation --------------------------------------------------------------------------------

HEADER = ["Keys", "Type", "Desc", "English [en]", "Korean [ko]"]


def csv_cell(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def csv_text(rows, line_end):
    return "".join(",".join(csv_cell(c) for c in row) + line_end for row in rows)


# The Korean names of the sample's skills, chests, items, monsters, sets and outfit items.
SKILL_NAMES_KO = {
    "Dash": "대시", "SuperJump": "슈퍼 점프", "ShadowStep": "그림자 걸음", "ForceField": "역장",
    "RagingDeflect": "분노의 반사", "CalmingDeflect": "진정의 반사", "Freeze": "빙결", "Pull": "끌어당기기",
    "Swap": "위치 교환", "FlashCounter": "섬광 반격", "HealthIncrease": "체력 증가",
    "PurpleZoneResistance": "보라 구역 저항", "Teleport": "순간이동",
}
CHEST_GRADES_KO = {"Common": "일반", "Rare": "희귀", "Epic": "영웅", "Legendary": "전설"}
ITEM_NAMES_KO = {"Sword": "검", "Shield": "방패", "Helmet": "투구", "Cloak": "망토", "Shoes": "신발",
                 "Trinket": "장신구", "Broken": "부서진 검"}
MONSTER_NAMES_KO = {"Slime": "슬라임", "Golem": "골렘"}
SET_NAMES_KO = {"Rogue": "도적", "Knight": "기사", "Warlord": "군주", "Ghost": "유령"}
OUTFIT_ITEMS_KO = {"Cap": "모자", "Cape": "케이프", "Mask": "가면"}


def term_rows():
    """Every term the tables name, with an English and a Korean text."""
    terms = []
    for name in SKILL_NAMES:
        ko = SKILL_NAMES_KO[name]
        terms += [("Skill_Name_" + name, name, ko), ("Skill_Desc_" + name, "Uses " + name, ko + " 스킬을 사용합니다")]
        terms.append(("Skill_AddDesc_" + name, "Extra for " + name, ko + " 추가 효과"))
    for c in CHESTS:
        grade = c[5].split("_")[-1]
        terms.append((c[5], grade + " chest", CHEST_GRADES_KO[grade] + " 상자"))
    for i in ITEMS:
        name = i[1].split("_")[-1]
        terms.append((i[1], name, ITEM_NAMES_KO[name]))
    for m in MONSTERS:
        name = m[9].split("_")[-1]
        terms.append((m[9], name, MONSTER_NAMES_KO[name]))
    for set_name in ("Rogue", "Knight", "Warlord", "Ghost"):
        ko = SET_NAMES_KO[set_name]
        terms += [("Set_Name_" + set_name, set_name, ko), ("Set_Desc_" + set_name, set_name + " set", ko + " 세트")]
    for item in ("Cap", "Cape", "Mask"):
        ko = OUTFIT_ITEMS_KO[item]
        terms += [("CItem_Name_" + item, item, ko), ("CItem_Desc_" + item, "A " + item.lower(), "평범한 " + ko)]
    terms += [("Gift_Name_System", "System gift", "시스템 선물"), ("Gift_Desc_System", "A gift from us", "저희가 드리는 선물"),
              ("Gift_Name_DailyRanking", "Ranking gift", "랭킹 선물"),
              ("Gift_Desc_DailyRanking", "Your daily ranking reward", "일일 랭킹 보상")]
    terms += [("GameTip_Dash", "Dash through a ball, then hit it back.", "대시로 공을 피한 뒤 되받아치세요."),
              ("GameTip_Chest", "Chests hold items; open them, quickly.", "상자에는 아이템이 들어 있습니다. 어서 여세요."),
              ("GameTip_Retired", "Never shown.", "표시되지 않는 팁입니다.")]
    return [[key, "Text", "", en, ko] for key, en, ko in terms]


# The start-up screens, character creation and the nickname popup.
STARTUP_SCREEN_ROWS = [[key, "Text", "", en, ko] for key, en, ko in [
    ("Title_Start", "Touch to start", "터치하여 시작"),
    ("PlayTerms_Title", "Terms of use", "이용 약관"),
    ("PlayTerms_Personal", "I agree to the privacy policy (required)", "개인정보 처리방침에 동의합니다 (필수)"),
    ("PlayTerms_Terms", "I agree to the terms of service (required)", "서비스 이용약관에 동의합니다 (필수)"),
    ("PlayTerms_NightPush", "Notifications at night (optional)", "야간 알림 수신 (선택)"),
    ("PlayTerms_Under16", "I am under 16 years old", "만 16세 미만입니다"),
    ("PlayTerms_Under16Support", "A parent or guardian must agree for you.", "보호자의 동의가 필요합니다."),
    ("PlayTerms_Detail", "View", "보기"),
    ("PlayTerms_Start", "Start", "시작"),
    ("PlayTerms_AllStart", "Agree to all and start", "모두 동의하고 시작"),
    ("PlayTerms_DetailOK", "Back", "돌아가기"),
    ("Create_Title", "Create your character", "캐릭터 만들기"),
    ("Create_Button", "Create", "만들기"),
    ("Create_ChangeNickName", "Change nickname", "닉네임 변경"),
    ("Create_Tab_BaseBody", "Body", "체형"),
    ("Create_Tab_Hair", "Hair", "헤어"),
    ("Create_Tab_Face", "Face", "얼굴"),
    ("Create_Tab_Beard", "Beard", "수염"),
    ("IntroVideo_Skip", "Skip", "건너뛰기"),
    ("Profile_NicknamePopUp_Title", "Nickname", "닉네임"),
    ("Profile_NicknamePopUp_Desc", "Use {0} to {1} characters.", "{0}~{1}자로 입력해 주세요."),
    ("Profile_NicknamePopUp_Err_Long", "A nickname has {0} to {1} characters.", "닉네임은 {0}~{1}자입니다."),
    ("Profile_NicknamePopUp_Err_NoCharacter", "No blanks at the start or the end.", "앞뒤에 공백을 넣을 수 없습니다."),
    ("Profile_NicknamePopUp_Err_Invalid", "This nickname has characters that are not allowed.", "사용할 수 없는 문자가 있습니다."),
    ("Profile_NicknamePopUp_Err_Same", "This is your nickname already.", "현재 닉네임과 같습니다."),
    ("Profile_NicknamePopUp_Err_BadWord", "{0} contains a word that is not allowed.", "{0}에 사용할 수 없는 단어가 있습니다."),
    ("Profile_NicknamePopUp_Success", "Your nickname was changed.", "닉네임이 변경되었습니다."),
    ("Profile_NicknamePopUp_OK", "Change", "변경"),
]]

# The lobby menus: mail countdowns, rankings, settings with language and region.
LOBBY_MENU_ROWS = [[key, "Text", "", en, ko] for key, en, ko in [
    ("PublicTimeDH", "{0}d {1}h", "{0}일 {1}시간"),
    ("PublicTimeD", "{0}d", "{0}일"),
    ("PublicTimeHM", "{0}h {1}m", "{0}시간 {1}분"),
    ("PublicTimeH", "{0}h", "{0}시간"),
    ("PublicTimeMS", "{0}m {1}s", "{0}분 {1}초"),
    ("PublicTimeM", "{0}m", "{0}분"),
    ("PublicTimeS", "{0}s", "{0}초"),
    ("Ranking_Empty", "No rankings yet.", "아직 순위가 없습니다."),
    ("Ranking_Pause", "The ranking is paused.", "순위가 일시 중지되었습니다."),
    ("Ranking_Ended", "This season has ended.", "이번 시즌이 종료되었습니다."),
    ("Setting_ChangeLanguage_Confirm", "Change the language to {0}?", "언어를 {0}(으)로 변경하시겠습니까?"),
    ("Setting_ChangeLocation_Confirm", "Change the region to {0}?", "지역을 {0}(으)로 변경하시겠습니까?"),
    ("Region_BestRegion", "Best region", "최적 지역"),
    ("Region_eu", "Europe", "유럽"),
    ("Region_US", "United States", "미국"),
    ("Region_Asia", "Asia", "아시아"),
    ("English", "English", "영어"),
    ("Korean", "Korean", "한국어"),
]]

# The match screens: the HUD's notices and tutorial messages, the in-match settings and the leave.
HUD_SCREEN_ROWS = [[key, "Text", "", en, ko] for key, en, ko in [
    ("SkillNotice_IsActive", "Your passive skill is active.", "패시브 스킬이 활성화되었습니다."),
    ("SkillNotice_RequireCondition", "The skill cannot be used yet.", "아직 스킬을 사용할 수 없습니다."),
    ("Tutorial_Desc1", "Press the attack button to hit the ball back!", "공격 버튼을 눌러 공을 되받아치세요!"),
    ("Tutorial_Desc2", "Now play freely and be the last one standing!", "이제 자유롭게 플레이하고 끝까지 살아남으세요!"),
    ("InGameSetting_Sound", "Sound effects", "효과음"),
    ("InGameSetting_Music", "Music", "배경음"),
    ("InGameSetting_Nickname", "Show nicknames", "닉네임 표시"),
    ("InGameSetting_Exit", "Leave the match", "게임 나가기"),
    ("InGameExit_PlayerDesc", "Leave the match? You cannot come back.", "게임에서 나가시겠습니까? 다시 돌아올 수 없습니다."),
    ("InGameExit_SpectatorDesc", "Stop watching and leave the match?", "관전을 그만두고 게임에서 나가시겠습니까?"),
    ("Common_Exit", "Leave", "나가기"),
    ("Common_Stay", "Stay", "머무르기"),
]]


LOBBY_SCREEN_ROWS = [[key, "Text", "", en, ko] for key, en, ko in [
    ("GamePlayLoading_Desc", "Looking for a match...", "매치를 찾는 중..."),
    ("NoticeType_QuantumUnconnected", "No game region is available yet. Please try again shortly.",
     "아직 연결할 게임 지역이 없습니다. 잠시 후 다시 시도해 주세요."),
    ("Matching_SearchingDesc", "Searching for players", "플레이어를 찾는 중"),
    ("FriendlyMatchRoom_WaitingDesc", "Waiting for the room master to start", "방장이 시작하기를 기다리는 중"),
    ("FriendlyMatchRoom_CodeCopied", "Room code copied", "방 코드가 복사되었습니다"),
    ("FriendlyMatchRoom_PlayerList", "Players", "플레이어"),
    ("FriendlyMatchRoom_Invite", "Invite", "초대"),
    ("FriendlyMatchRoom_Start", "Start", "시작"),
    ("FriendlyMatchJoinPopUp_Title", "Join a friendly match", "친선전 참가"),
    ("FriendlyMatchJoinPopUp_Hint", "Enter the room code", "방 코드를 입력하세요"),
    ("FriendlyMatchJoinPopUp_Join", "Join", "참가"),
    ("FriendlyMatchJoinPopUp_Empty", "Please enter a valid room code", "올바른 방 코드를 입력해 주세요"),
    ("FriendlyMatchJoinPopUp_CantFind", "No room has this code", "이 코드의 방을 찾을 수 없습니다"),
    ("FriendlyMatchJoinPopUp_Full", "The room is full", "방이 가득 찼습니다"),
    ("FriendlyMatchJoinPopUp_Closed", "The room is closed", "방이 닫혔습니다"),
    ("FriendlyMatchJoinPopUp_RegionDiff", "Different region", "다른 지역"),
    ("FriendlyMatchJoinPopUp_RegionDiff_Desc", "This room is played in another region.",
     "이 방은 다른 지역에서 진행됩니다."),
    ("FriendlyMatchJoinPopUp_VersionDiff", "Different version", "다른 버전"),
    ("FriendlyMatchJoinPopUp_VersionDiff_Desc", "This room runs another version of the game.",
     "이 방은 다른 버전의 게임을 사용합니다."),
    ("FriendlyMatchSetting_Kick", "Kick", "강퇴"),
    ("MicrophonePermission_Desc_AOS", "Allow microphone access in the settings to talk in voice chat.",
     "음성 채팅을 하려면 설정에서 마이크 권한을 허용해 주세요."),
    ("Lobby_Match", "Play", "게임 시작"),
    ("Lobby_FriendlyMatch", "Friendly", "친선전"),
    ("Lobby_FriendlyMatchCreate", "Create room", "방 만들기"),
    ("Lobby_FriendlyMatchJoin", "Join by code", "코드로 참가"),
    ("FriendlyMatchRoom_Alarm_KickOut", "The room master removed you from the room", "방장이 당신을 방에서 내보냈습니다"),
]]

# The texts of the error codes the game servers and the resource server send ("Error_{code}",
# "ResourceError_{code}").
ERROR_CODE_ROWS = [[key, "Text", "", en, ko] for key, en, ko in [
    ("Error_-100", "The request was not valid.", "잘못된 요청입니다."),
    ("Error_-99", "Something went wrong. Please try again.", "알 수 없는 오류가 발생했습니다. 다시 시도해 주세요."),
    ("Error_-98", "The server could not save your data. Please try again.",
     "서버에 데이터를 저장하지 못했습니다. 다시 시도해 주세요."),
    ("Error_11", "Not enough gold.", "골드가 부족합니다."),
    ("Error_12", "Not enough diamonds.", "다이아몬드가 부족합니다."),
    ("Error_100", "The room was not found.", "방을 찾을 수 없습니다."),
    ("Error_101", "The room is full.", "방이 가득 찼습니다."),
    ("Error_102", "The room is closed.", "방이 닫혔습니다."),
    ("Error_103", "The room's options are not valid.", "방 설정이 올바르지 않습니다."),
    ("Error_104", "You are already in a room.", "이미 방에 참가해 있습니다."),
    ("Error_105", "The room is in another region.", "다른 지역의 방입니다."),
    ("Error_106", "The room runs another version of the game.", "다른 버전의 게임을 사용하는 방입니다."),
    ("Error_107", "No game server is free. Please try again later.",
     "사용 가능한 게임 서버가 없습니다. 잠시 후 다시 시도해 주세요."),
    ("Error_108", "You were removed from the room.", "방에서 내보내졌습니다."),
    ("Error_200", "You already have this skill.", "이미 보유한 스킬입니다."),
    ("Error_201", "This skill is already equipped.", "이미 장착한 스킬입니다."),
    ("Error_202", "This skill is at its highest level.", "스킬이 최고 레벨입니다."),
    ("Error_203", "The skill was not found.", "스킬을 찾을 수 없습니다."),
    ("Error_301", "The outfit was not found.", "의상을 찾을 수 없습니다."),
    ("Error_302", "The outfit is already worn or already taken off.", "이미 착용했거나 해제한 의상입니다."),
    ("Error_303", "You already have this outfit.", "이미 보유한 의상입니다."),
    ("Error_400", "The gift has expired.", "선물의 기한이 지났습니다."),
    ("Error_500", "This nickname is already taken.", "이미 사용 중인 닉네임입니다."),
    ("Error_600", "No ranking season is running.", "진행 중인 랭킹 시즌이 없습니다."),
    ("Error_601", "No rankings were found.", "랭킹 검색 결과가 없습니다."),
    ("ResourceError_2", "The content server could not be reached.", "콘텐츠 서버에 연결할 수 없습니다."),
    ("ResourceError_100", "The game server's address is not known. Please visit the community page.",
     "게임 서버 접속 정보를 찾을 수 없습니다. 커뮤니티 페이지를 확인해 주세요."),
]]

DEFAULT_ROWS = [HEADER] + [
    ["TitleLoadingText", "Text", "", "Loading...", "불러오는 중..."],
    ["Error_1", "Text", "", "Something went wrong (1).", "문제가 발생했습니다 (1)."],
    ["Error_2", "Text", "", "The server said \"no\", politely.", "서버가 \"아니요\"라고, 정중하게 답했습니다."],
    ["ResourceError_1", "Text", "", "The content could not be loaded.\nPlease try again.",
     "콘텐츠를 불러오지 못했습니다.\n다시 시도해 주세요."],
    ["ResourceError_PatchFail", "Text", "", "Update failed, try again", "업데이트에 실패했습니다. 다시 시도해 주세요"],
    ["RoomError_SessionLogout", "Text", "", "You were logged out.", "로그아웃되었습니다."],
    ["RoomError_AbnormalClose", "Text", "", "The room closed unexpectedly.", "방이 비정상적으로 닫혔습니다."],
    ["RoomError_TimeOut", "Text", "", "The room timed out.", "방의 대기 시간이 초과되었습니다."],
    ["RoomError_ServerReject", "Text", "", "The server refused the room.", "서버가 방을 거부했습니다."],
    ["RoomError_QuantumError", "Text", "", "The match connection failed.", "매치 연결에 실패했습니다."],
    ["RoomError_ReadyTimeExpired", "Text", "", "Not everyone was ready in time.", "모두가 제시간에 준비하지 못했습니다."],
] + term_rows() + STARTUP_SCREEN_ROWS + LOBBY_MENU_ROWS + LOBBY_SCREEN_ROWS + HUD_SCREEN_ROWS + ERROR_CODE_ROWS

# The outfit carousel.
OUTFIT_ROWS = [[key, "Text", "", en, ko] for key, en, ko in [
    ("NeedMoreGold", "Not enough gold.", "골드가 부족합니다."),
    ("Customize_Equip", "Equip", "착용"),
    ("Customize_InUse", "In use", "착용 중"),
]]
DEFAULT_ROWS += OUTFIT_ROWS

UI_ROWS = [HEADER,
           ["Button_OK", "Text", "", "OK", "확인"],
           ["Button_Cancel", "Text", "Desc, with a comma", "Cancel", "취소"],
           ["Quote", "Text", "", 'She said "play", twice', '그녀가 "플레이"라고, 두 번 말했습니다'],
           ["MultiLine", "Text", "", "First line\r\nSecond line", "첫째 줄\r\n둘째 줄"]]


# The bad-word list of the app package: languages, then the word.
BAD_WORDS = "all,idiot\nall,badword\nko|ja,바보\nen, dummy \n"

# The legal texts the legal-text host serves, with CR LF line ends as the documents are written.
LEGAL_TEXTS = {
    "privacy_policy_EN": "Privacy policy\r\n\r\nWe keep your nickname and your game progress.\r\n"
                         "We never sell your data.\r\n",
    "privacy_policy_KR": "개인정보 처리방침\r\n\r\n닉네임과 게임 진행 상황을 보관합니다.\r\n",
    "terms_of_service_EN": "Terms of service\r\n\r\nPlay fair. Be kind to other players.\r\n",
    "terms_of_service_KR": "서비스 이용약관\r\n\r\n공정하게 플레이해 주세요.\r\n",
}


def main():
    assert len(TABLES) == 37, len(TABLES)
    for name, text in TABLES.items():
        write(os.path.join(HERE, "tables", name + ".ref"), text)
    for name, text in INGAME.items():
        write(os.path.join(HERE, "ingame", name + ".txt"), text)
    # The UI entry comes first in the archive and is written with CR LF line ends; the default one
    # with LF. The archive tool packs them in this order.
    write(os.path.join(HERE, "localization", "Loc UI.csv"), csv_text(UI_ROWS, "\r\n"))
    write(os.path.join(HERE, "localization", "Loc Default.csv"), csv_text(DEFAULT_ROWS, "\n"))
    res = os.path.join(HERE, "resources")
    write(os.path.join(res, "Android.txt"), "0,3")
    for group in ("None", "Dev", "QA", "Review", "Release", "LQA"):
        write(os.path.join(res, "QuantumVersion", "QuantumVersion_" + group + ".txt"),
              '[{"ID":-1,"Version":3,"SubVersion":2},{"ID":0,"Version":3,"SubVersion":0},'
              '{"ID":1,"Version":3,"SubVersion":0},{"ID":2,"Version":2,"SubVersion":1}]')
    write(os.path.join(res, "preloadasset.txt"), "icons,true\nfx,false")
    write(os.path.join(res, "Data", "badwordfilter.txt"), BAD_WORDS)
    for name, text in LEGAL_TEXTS.items():
        write(os.path.join(HERE, "eula_page", name + ".txt"), text)
    for path, kind in builtin_objects():
        write(os.path.join(res, path + kind), placeholder(path, kind))


def placeholder(path, kind):
    name = path.split("/")[-1]
    if kind == ".tex":
        return '{"width":64,"height":64,"label":"%s"}' % name
    if kind == ".mat.json":
        return '{"shader":"Standard","color":"RGBA(1, 1, 1, 1)","name":"%s"}' % name
    return '{"name":"%s"}' % name


def builtin_objects():
    """At least one placeholder on every path the resource access loads built-in objects from."""
    objects = [("DefaultObject/UI/DefaultIcon", ".tex"), ("DefaultObject/UI/DefaultFlag", ".tex"),
               ("DefaultObject/UI/DefaultProfile", ".tex"), ("Flag/kr", ".tex"), ("Flag/en", ".tex"),
               ("Character/PlayerModel", ".prefab.json"), ("Character/Bone_Char", ".prefab.json"),
               ("UI/Textures/Stage/TextureStage1", ".tex"), ("Costume/DropItem/DropItem_Sword", ".prefab.json"),
               ("Costume/DropItem/DropItem_Shield", ".prefab.json")]
    objects += [("UI/RewardIcon/" + n, ".tex") for n in ("RankGold", "RankSilver", "RankBronze", "RankNone")]
    for skill in skills:
        if skill[7] != "SkillIcon_Missing":
            objects.append(("UI/SkillIcon/" + skill[7], ".tex"))
        objects.append(("SkillEffect/" + skill[8], ".prefab.json"))
    objects += [("SkillEffect/SkillEffect_Dash_2", ".prefab.json"),
                ("SkillEffect/SkillEffect_Dash_sub_3", ".prefab.json")]
    objects += [("UI/MinimapIcon/" + c[6], ".tex") for c in CHESTS]
    objects += [("UI/MinimapIcon/" + m[10], ".tex") for m in MONSTERS]
    objects += [("Monster/" + m[4], ".prefab.json") for m in MONSTERS]
    objects += [("Costume/Items/" + i[4], ".prefab.json") for i in ITEMS]
    objects += [("Weapons/" + i[4], ".prefab.json") for i in ITEMS if i[2] in (1, 2)]
    for part in parts:
        slot = SLOTS[part[1] - 1]
        if part[1] not in (12, 13):
            objects.append(("Costume/%s/%s" % (slot, part[2]), ".prefab.json"))
            if len(part) > 4:
                objects.append(("Costume/%s/%s" % (slot, part[4]), ".prefab.json"))
        if part[3] not in ("", "0"):
            objects.append(("Costume/Material/" + part[3], ".mat.json"))
    objects += [("UI/Customize/" + icon, ".tex") for icon in
                ("Customize_BaseBody_01", "Customize_BaseBody_02", "Customize_Hair_01", "Customize_Hair_02",
                 "Customize_Face_01", "Customize_Face_02", "Customize_Beard_01", "Customize_Beard_02")]
    objects += [("Costume/Icons/SetIcon_" + n, ".tex") for n in ("Rogue", "Knight", "Warlord", "Ghost")]
    objects += [("UI/RewardIcon/CItemIcon_" + n, ".tex") for n in ("Cap", "Cape", "Mask")]
    return sorted(set(objects))


if __name__ == "__main__":
    main()
