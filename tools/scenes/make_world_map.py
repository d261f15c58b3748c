#!/usr/bin/env python3
"""Writes content/scenes/world_map.json, the world map: the level row, its three worlds'
scenery and colours, and the menus (bars, game mode menu, settings, credits, black fade).
The interface is laid out on a screen 720 units high; the map scales it to the real one.
Run it after changing the layout, once the build has made the formatter:
    python3 tools/scenes/make_world_map.py   (then it runs build/tools/ht_format_scenes on the file)"""
import json
import os
import subprocess

LEVELS = 37


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (1, 1))


def node(name, components=(), children=(), **extra):
    n = {"name": name}
    n.update(extra)
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def image(color, sprite=None, raycast=True):
    c = {"type": "Image", "color": list(color), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    return c


def label(text, size, color=(1, 1, 1, 1), align=4, shadow=True, spacing=1.0):
    c = {"type": "Label", "text": text, "fontSize": size, "color": list(color), "alignment": align, "lineSpacing": spacing}
    if shadow:
        c["shadowColor"] = [0, 0, 0, 0.45]
    return c


def term(key, line_length=0):
    c = {"type": "LocalisedTextScript", "term": key}
    if line_length:
        c["maxLineLength"] = line_length
    return c


def button(*operations, sound=True):
    ops = list(operations)
    if sound:
        ops = ["WorldMap:WorldSceneScript.PlayButtonPressSound"] + ops
    return {"type": "Button", "onClick": ops}


MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT, UPPER_CENTER = 3, 4, 5, 1
DARK = (0.09, 0.1, 0.14, 0.92)
PANEL = (0.16, 0.18, 0.24, 1)
ACCENT = (1, 0.8, 0.3, 1)

# --- World ---------------------------------------------------------------------------------------

WORLDS = [  # fog, top glow, bottom glow, icon colour
    ((0.93, 0.6, 0.42, 1), (1, 0.78, 0.45, 0.85), (1, 0.5, 0.3, 0.75), (1, 0.78, 0.32, 1)),      # Old Town at sunset
    ((0.3, 0.4, 0.62, 1), (0.5, 0.78, 1, 0.85), (0.3, 0.5, 0.95, 0.75), (0.45, 0.78, 1, 1)),     # District Null by night
    ((0.42, 0.3, 0.52, 1), (0.9, 0.55, 1, 0.85), (0.62, 0.32, 0.92, 0.75), (0.82, 0.58, 1, 1)),  # the works
]


def mesh(kind, color):
    return {"type": "MeshRenderer", "mesh": kind, "color": list(color)}


def sprite(name, size, color=(1, 1, 1, 1)):
    return {"type": "SpriteRenderer", "sprite": name, "size": list(size), "color": list(color)}


def star(name, x, y):
    return node(name, [sprite("ui/star", (0.4, 0.4), (0.1, 0.08, 0.06, 1))],
                [node("Fill", [sprite("ui/star_gold", (0.32, 0.32))], position=[0, 0, -0.01])], position=[x, y, -0.34])


level_icon = node("LvlIcon", position=[0, 0, 0], children=[
    # Spheres squashed along z: round buttons facing the camera (no turned children under the
    # icon's uneven scale).
    node("Rim", [mesh("sphere", (0.12, 0.09, 0.08, 1))], scale=[1.14, 1.14, 0.3], position=[0, 0, 0.08]),
    node("Disc", [mesh("sphere", WORLDS[0][3])], scale=[1, 1, 0.5]),
    node("Txt", [{"type": "TextMesh", "text": "", "fontSize": 170, "characterSize": 0.019,
                  "color": [0.12, 0.1, 0.1, 1], "anchor": MIDDLE_CENTER}], position=[0, -0.02, -0.3]),
    star("Star1", -0.38, 0.66), star("Star2", 0, 0.78), star("Star3", 0.38, 0.66),
    node("StoryMark", [sprite("ui/bubble", (0.42, 0.37))], position=[0.5, -0.48, -0.36], active=False),
])


def scenery():
    """Silhouettes behind the row, one kind per world; the fog tints them with the world's colour."""
    parts = []
    k = 0
    for i in range(-6, LEVELS + 6):
        x = i * 5.0
        world = 0 if i < 13 else 1 if i < 25 else 2
        for j, dx in enumerate((0.0, 2.6)):
            k += 1
            seed = (i * 7 + j * 13) % 11
            if world == 0:  # houses with pointed roofs
                h = 2.4 + seed * 0.25
                parts.append(node(f"House{k}", [mesh("box", (0.55, 0.35, 0.28, 1))], position=[x + dx, -4.2 + h / 2, 14 + j * 4], scale=[2.2, h, 2]))
                parts.append(node(f"Roof{k}", [mesh("box", (0.45, 0.22, 0.18, 1))], position=[x + dx, -4.2 + h + 0.2, 14 + j * 4], rotation=[0, 0, 45], scale=[1.6, 1.6, 2.1]))
            elif world == 1:  # towers
                h = 7 + seed * 0.9
                parts.append(node(f"Tower{k}", [mesh("box", (0.2, 0.24, 0.36, 1))], position=[x + dx, -5 + h / 2, 18 + j * 5], scale=[1.8, h, 2]))
                parts.append(node(f"Window{k}", [mesh("box", (0.95, 0.85, 0.5, 1))], position=[x + dx - 0.3, -5 + h * 0.7, 18 + j * 5 - 1.05], scale=[0.35, 0.5, 0.05]))
            else:  # chimneys and tanks
                h = 5 + seed * 0.6
                parts.append(node(f"Chimney{k}", [mesh("cylinder", (0.32, 0.22, 0.36, 1))], position=[x + dx, -5 + h / 2, 16 + j * 5], scale=[0.9, h, 0.9]))
                parts.append(node(f"Tank{k}", [mesh("sphere", (0.4, 0.3, 0.42, 1))], position=[x + dx + 1.3, -4.2, 16 + j * 5], scale=[2.4, 2.4, 2.4]))
    parts.append(node("Ground", [mesh("box", (0.2, 0.17, 0.16, 1))], position=[LEVELS * 2.5, -4.6, 10], scale=[LEVELS * 5 + 80, 1.2, 30]))
    return node("Scenery", children=parts)


# --- Interface -----------------------------------------------------------------------------------


def icon_button(name, sprite_name, op, x, size=76):
    return node(name, [rect((1, 1), (1, 1), (x, -14), (size, size), (1, 1)), image((1, 1, 1, 0.001)), button(op)], [
        node("Icon", [stretch(), image((1, 1, 1, 1), sprite_name, raycast=False)]),
    ])


def text_button(name, key, op, anchor, pos, size, pivot, font=28, extra=()):
    return node(name, [rect(anchor, anchor, pos, size, pivot), image(DARK, "ui/button"), button(op), *extra], [
        node("Label", [stretch(), label("", font), term(key)]),
    ])


line_top = node("LineTop", [stretch()], [
    node("RadialGradient", [rect((0.5, 1), (0.5, 1), (0, 0), (2400, 560)), image((1, 0.8, 0.5, 0.8), "ui/glow", raycast=False)]),
    node("Bar", [rect((0, 1), (1, 1), (0, 0), (0, 104), (0.5, 1)), image((0, 0, 0, 0.32), raycast=False)]),
    node("Title", [rect((0, 1), (0, 1), (28, -12), (360, 80), (0, 1)),
                   dict(label("HANGTIME", 54, ACCENT, MIDDLE_LEFT), raycastTarget=True), {"type": "Button", "onClick": ["WorldMap:WorldSceneScript.UnlockAllLevels"]}]),
    icon_button("SettingsButton", "ui/gear", "HUD/Canvas/Settings:SettingsScript.ShowSettings", -28),
    text_button("CreditsButton", "mCredits", "HUD/Canvas/Credits/CreditsPanel:CreditsScript.DoShowCredits",
                (1, 1), (-124, -18), (210, 68), (1, 1)),
    text_button("MoreButton", "mMore", "WorldMap:WorldSceneScript.MoreZumboButton", (1, 1), (-350, -18), (250, 68), (1, 1)),
])

line_bottom = node("LineBottom", [stretch()], [
    node("RadialGradientBottom", [rect((0.5, 0), (0.5, 0), (0, 0), (2400, 520)), image((1, 0.5, 0.3, 0.7), "ui/glow", raycast=False)]),
    node("Bar", [rect((0, 0), (1, 0), (0, 0), (0, 118), (0.5, 0)), image((0, 0, 0, 0.32), raycast=False)]),
    node("SafeArea", [stretch()], [
        node("GameMode", [rect((0, 0), (0, 0), (28, 16), (360, 88), (0, 0)), image(DARK, "ui/button"),
                          button("WorldMap:WorldSceneScript.ShowGameModeMenu")], [
            node("Text", [rect((0, 0), (1, 1), (10, 0), (-44, 0)), label("", 34, (1, 1, 1, 1), MIDDLE_LEFT)]),
        ]),
        node("ReturnToStart", [rect((0, 0), (0, 0), (404, 16), (88, 88), (0, 0)), image(DARK, "ui/button"),
                               button("WorldMap:WorldSceneScript.ReturnToStart")], [
            node("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (44, 34)), image((1, 1, 1, 1), "ui/marker", raycast=False)], rotation=[0, 0, 90]),
        ]),
    ]),
    node("TopScore", [rect((1, 0), (1, 0), (-36, 16), (420, 88), (1, 0))], [
        node("Header", [rect((0, 0.5), (1, 1)), label("", 22, (1, 1, 1, 0.8), MIDDLE_RIGHT), dict(term("mTopScore"), mirrorAlignment=False)]),
        node("Score", [rect((0, 0), (1, 0.6)), label("0", 44, ACCENT, MIDDLE_RIGHT)]),
    ]),
])


MIRROR = {"type": "RightToLeftMirrorScript"}


def mode_row(name, key, info, op, y):
    return node(name, [rect((0.5, 0.5), (0.5, 0.5), (0, y), (600, 110)), image((1, 1, 1, 0.08), "ui/button"), button(op)], [
        node("Checkbox", [rect((0, 0.5), (0, 0.5), (24, 0), (56, 56), (0, 0.5)), image((1, 1, 1, 0.9), "ui/button", raycast=False), MIRROR], [
            node("Check", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (46, 46)), image((0.15, 0.6, 0.25, 1), "ui/check", raycast=False)]),
        ]),
        node("Label", [rect((0, 0.5), (1, 1), (52, 0), (-130, 0)), label("", 36, (1, 1, 1, 1), MIDDLE_LEFT), term(key), MIRROR]),
        node("Info", [rect((0, 0), (1, 0.5), (52, 0), (-130, 0)), label("", 22, (1, 1, 1, 0.75), MIDDLE_LEFT), term(info), MIRROR]),
    ])


game_mode_menu = node("GameModeMenu", [stretch()], active=False, children=[
    node("Blocker", [rect((-1, -1), (2, 2)), image((0, 0, 0, 0.6)), button("WorldMap:WorldSceneScript.HideGameModeMenu"),
                     {"type": "TriggerClickOnEscapeScript"}]),
    node("Menu", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (680, 400)), image(PANEL, "ui/panel")], [
        node("Title", [rect((0, 1), (1, 1), (0, -44), (-40, 70)), label("", 40, ACCENT), term("mGamMode")]),
        mode_row("Regular", "mGMReg", "mGMRegInfo", "WorldMap:WorldSceneScript.ActivateGameModeRegular", 30),
        mode_row("VidevOdiv", "mGMBlRu", "mGMBlRuInfo", "WorldMap:WorldSceneScript.ActivateGameModeVidevOdiv", -110),
    ]),
])

safe_area = node("SafeArea", [stretch()], [game_mode_menu])


def toggle_row(name, key, op, y):
    return node(name, [rect((0, 0.5), (0, 0.5), (40, y), (330, 84), (0, 0.5)), image((1, 1, 1, 0.08), "ui/button"), button(op)], [
        node("Tick", [rect((0, 0.5), (0, 0.5), (16, 0), (52, 52), (0, 0.5)), image((1, 1, 1, 0.9), "ui/button", raycast=False), MIRROR], [
            node("Check", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (44, 44)), image((0.15, 0.6, 0.25, 1), "ui/check", raycast=False)]),
        ]),
        node("Label", [rect((0, 0), (1, 1), (44, 0), (-104, 0)), label("", 30, (1, 1, 1, 1), MIDDLE_LEFT), term(key), MIRROR]),
    ])


def volume_row(name, key, icon, op, y):
    bars = [node(f"v{k}", [rect((1, 0), (1, 0), (6 + 14 * k, 6), (10, 14 + 12 * k), (0, 0)), image((1, 1, 1, 1), raycast=False), MIRROR])
            for k in (1, 2, 3)]
    return node(name, [rect((1, 0.5), (1, 0.5), (-40, y), (330, 84), (1, 0.5)), image((1, 1, 1, 0.08), "ui/button"), button(op)], [
        node("Icon", [rect((0, 0.5), (0, 0.5), (18, 0), (48, 48), (0, 0.5)), image((1, 1, 1, 1), icon, raycast=False), MIRROR], bars),
        node("Label", [rect((0, 0), (1, 1), (70, 0), (-156, 0)), label("", 30, (1, 1, 1, 1), MIDDLE_LEFT), term(key), MIRROR]),
    ])


settings = node("Settings", [stretch(), image((0, 0, 0, 0.6)), {"type": "SettingsScript"}], [
    node("Background", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (800, 620)), image(PANEL, "ui/panel")], [
        node("Title", [rect((0, 1), (1, 1), (0, -46), (-40, 70)), label("", 42, ACCENT), term("mSettings")]),
        toggle_row("Blood", "mBlood", "HUD/Canvas/Settings:SettingsScript.ToggleBlood", 140),
        toggle_row("InvertControls", "mInvert", "HUD/Canvas/Settings:SettingsScript.ToggleInvertControls", 40),
        node("Language", [rect((0, 0.5), (0, 0.5), (40, -60), (330, 84), (0, 0.5)), image((1, 1, 1, 0.08), "ui/button"),
                          button("HUD/Canvas/Settings:SettingsScript.ToggleLanguage")], [
            node("Text", [rect((0, 0), (1, 1), (0, 0), (-40, 0)), label("", 30, (1, 1, 1, 1), MIDDLE_LEFT)]),
        ]),
        # The translucent hero racing the level's best run on the VidevOdiv clock.
        toggle_row("Ghosts", "mGhosts", "HUD/Canvas/Settings:SettingsScript.ToggleGhosts", -160),
        volume_row("Sound", "mSound", "ui/speaker", "HUD/Canvas/Settings:SettingsScript.ToggleSFXVolume", 140),
        volume_row("Music", "mMusic", "ui/note", "HUD/Canvas/Settings:SettingsScript.ToggleMusicVolume", 40),
        # The frame rate cap, for laptops on battery: 60, 30 or as fast as the screen refreshes.
        node("FrameRate", [rect((1, 0.5), (1, 0.5), (-40, -60), (330, 84), (1, 0.5)), image((1, 1, 1, 0.08), "ui/button"),
                           button("HUD/Canvas/Settings:SettingsScript.ToggleFrameRate")], [
            node("Text", [rect((0, 0), (1, 1), (0, 0), (-40, 0)), label("", 30, (1, 1, 1, 1), MIDDLE_LEFT)]),
        ]),
        text_button("Close", "mClose", "HUD/Canvas/Settings:SettingsScript.CloseSettings", (1, 0), (-40, 40), (330, 84), (1, 0),
                    font=30, extra=[{"type": "TriggerClickOnEscapeScript"}]),
        node("SafeArea", [stretch()], [
            # Over the panel's title: the panel leaves too little of a screen 720 units high
            # above or below it, and the rows and buttons stay free.
            node("PopUpNotice", [rect((0.5, 1), (0.5, 1), (0, -8), (760, 88), (0.5, 1)), image(DARK, "ui/panel")], active=False, children=[
                node("Text", [rect((0, 0), (1, 1), (0, 0), (-40, 0)), label("", 24), term("mPopUpNotice", 60)]),
            ]),
        ]),
        node("AppearCover", [stretch(), image(PANEL, "ui/panel", raycast=False)]),
    ]),
])

credits = node("Credits", [stretch()], [
    node("CreditsPanel", [stretch(), {"type": "CanvasGroup"}, {"type": "CreditsScript"}], [
        node("Background", [rect((-1, -1), (2, 2)), image((0, 0, 0, 0.95))]),
        node("ScrollText", [rect((0.5, 0), (0.5, 0), (0, 0), (1000, 1500), (0.5, 1)),
                            label("", 36, (1, 1, 1, 1), UPPER_CENTER, spacing=1.35), term("mCreditsText", 40)], [
            node("EndOfCredits", [rect((0.5, 1), (0.5, 1), (0, -2240), (10, 10))]),
        ]),
        node("Close", [rect((1, 1), (1, 1), (-28, -18), (210, 68), (1, 1)), image(DARK, "ui/button"),
                       button("HUD/Canvas/Credits/CreditsPanel:CreditsScript.DoHideCredits"), {"type": "TriggerClickOnEscapeScript"}], [
            node("Label", [stretch(), label("", 28), term("mClose")]),
        ]),
    ]),
])

hud = node("HUD", children=[
    node("Canvas", [{"type": "Canvas"}, stretch(), {"type": "CanvasGroup"}], [line_top, line_bottom, safe_area, settings, credits]),
    node("BlackfadeCanvas", [{"type": "Canvas", "sortingOrder": 100}, stretch()], [
        node("Blackfade", [stretch(), image((0, 0, 0, 0), raycast=False)]),
    ]),
])

world_map = node("WorldMap", [
    {"type": "AudioSource", "clip": "sfx/menu", "volume": 0.6},
    {"type": "WorldSceneScript",
     "mainMenuAudioMixerSnapshot": "Master/MainMenu", "normalAudioMixerSnapshot": "Master/Normal",
     "worldFogColor": [w[0] for w in WORLDS], "topGlowColor": [w[1] for w in WORLDS],
     "bottomGlowColor": [w[2] for w in WORLDS], "worldIconColor": [w[3] for w in WORLDS],
     "levelScrollSound": "WorldMap", "buttonSound": "WorldMap/Click",
     "moreGamesUrl": "https://hangtime.example.org/games"},
], [node("Click", [{"type": "AudioSource", "clip": "sfx/menu"}])])

camera = node("Main Camera", [{"type": "Camera", "fieldOfView": 60, "clearFlags": 1, "backgroundColor": list(WORLDS[0][0]),
                               "farClipPlane": 200}],
              [node("LvlSelector", [sprite("ui/marker", (0.22, 0.17), (1, 1, 1, 0.9))], position=[0, -1.7, 10])],
              position=[0, 0, -10], tag="MainCamera")

scene = {
    "format": 1,
    "name": "WorldMap",
    "renderSettings": {"fog": True, "fogColor": list(WORLDS[0][0]), "fogStartDistance": 8, "fogEndDistance": 48,
                       "ambientSkyColor": [0.75, 0.72, 0.7, 1], "ambientEquatorColor": [0.5, 0.48, 0.46, 1],
                       "ambientGroundColor": [0.3, 0.26, 0.24, 1]},
    "nodes": [
        world_map,
        node("CloudLoader", [{"type": "CloudLoadScript"}]),
        camera,
        node("Sun", [{"type": "Light", "color": [1, 0.95, 0.88, 1], "intensity": 1.0}], rotation=[30, 20, 0]),
        level_icon,
        node("LvlLine", children=[node("Bar", [mesh("box", (1, 1, 1, 0.55))], position=[0, 0, 0.7], scale=[1, 1, 0.2])]),
        scenery(),
        hud,
    ],
}

out = os.path.join(os.path.dirname(__file__), "..", "..", "content", "scenes", "world_map.json")
with open(out, "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
formatter = os.path.join(os.path.dirname(__file__), "..", "..", "build", "tools", "ht_format_scenes")
if os.path.exists(formatter):
    subprocess.run([formatter, out], check=True)
else:
    print("build/tools/ht_format_scenes is not built yet: format", out, "with it before committing")
