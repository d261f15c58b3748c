#!/usr/bin/env python3
"""Writes content/scenes/level_00.json, the tutorial level (level 0, build index 1).

The level is built round the places where the tutorial's lessons start: the start area for
aiming and jumping (up to x = 12.5), a crate in a low tunnel to shoot (from x = 13.5), a wall
low enough only to roll under, a chimney to climb by jumping off its walls (from x = 22), and
the roof beyond x = 27 where the tutorial ends. On the roof a gunman waits behind a low wall,
and the exit door is at the far end. Run it after changing the layout, then
build/tools/ht_format_scenes content/scenes.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from add_ground import with_ground  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "content", "scenes", "level_00.json")

ROOF = 6.0  # top of the building the chimney climbs onto


def box(template, name, x0, x1, y0, y1, color=None, depth=4):
    node = {"template": template, "name": name, "position": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3), 0],
            "scale": [round(x1 - x0, 3), round(y1 - y0, 3), depth]}
    if color:
        node["set"] = {"": {"MeshRenderer": {"color": color}}}
    return node


def scenery(name, x0, x1, y0, y1, z, color):
    return {"template": "Backdrop", "name": name, "position": [(x0 + x1) / 2, (y0 + y1) / 2, z],
            "scale": [x1 - x0, y1 - y0, 1], "set": {"": {"MeshRenderer": {"color": color}}}}


def hint(name, x, y, degrees, size=(1.4, 0.7)):
    return {"name": name, "position": [x, y, 1.4], "rotation": [0, 0, degrees],
            "components": [{"type": "SpriteRenderer", "sprite": "ui/hint_arrow", "color": [1, 1, 1, 0], "size": list(size)}]}


def speech(loc, speaker="", follow="", tap=False, move=False, delay=0, zumbo="", voice=""):
    entry = {"type": "SpeechTriggerScript", "locStringID": loc, "tapToContinue": tap, "allowMovementDuringSpeech": move,
             "initialTapDelay": delay}
    if speaker:
        entry["nameOfSpeaker"] = speaker
    if follow:
        entry["followTransform"] = follow
    if zumbo:
        entry["showZumbo"] = zumbo
    if voice:
        entry["speakingVoice"] = voice
    return entry


def trigger(name, x, y, entries, width=1.0, appear=0, after=True):
    return {"name": name, "position": [x, y, 0], "layer": 2, "components": [
        {"type": "BoxCollider2D", "isTrigger": True, "offset": [0, 1.5], "size": [width, 3]},
        {"type": "IOScript"},
        {"type": "SpeechTriggerHandlerScript", "appearDelay": appear, "allowPlayerInputAfterAllSpeeches": after},
    ] + entries}


def voice(name, clip, x, y):
    return {"name": name, "position": [x, y, 0], "components": [{"type": "AudioSource", "clip": clip, "loop": True}]}


nodes = [
    {"template": "Materials"},
    {"template": "Hub", "set": {"": {"RootScript": {"isTutorial": True, "isStoryLevel": True, "topScoreReference": 1000}}}},
    {"template": "HUD"},
    {"template": "World1Settings", "set": {"": {"WorldSettingsScript": {"themeToUse": 0}}}},
    {"template": "MainCamera"},
    {"template": "Player", "position": [0, 0.76, 0]},
    {"template": "SpeechBubble"},
    # The tutorial's overlay comes on once the introduction is over (or skipped after a death).
    {"template": "JumpTutorial", "active": False, "set": {"JumpTutorial": {"JumpTutorialScript": {
        "shootTutorialTarget": "Crate", "rollHint": "RollHint", "wallJumpHint1": "WallJumpHint1",
        "wallJumpHint2": "WallJumpHint2", "wallJumpHint3": "WallJumpHint3"}}}},
    # The ground floor: the start area, the tunnel, the low wall and the chimney's foot.
    box("Floor", "Floor", -8, 25, -1, 0),
    box("Block", "WallLeft", -9, -8, -1, 10),
    box("Block", "Step", 5, 7.5, 0, 1.5, [0.52, 0.48, 0.43, 1]),
    box("Block", "TunnelRoof", 14.5, 17.5, 2.2, 10, [0.42, 0.44, 0.5, 1]),
    {"template": "Crate", "name": "Crate", "position": [16, -0.2, 0]},
    box("Block", "LowWall", 18.5, 20, 0.5, 10, [0.42, 0.44, 0.5, 1]),
    box("Block", "ChimneyLeft", 21.5, 22.5, 2.2, 10, [0.5, 0.47, 0.44, 1]),
    # The building the chimney climbs onto, its roof, the cover on the roof and the far wall.
    box("Floor", "Building", 25, 50, -1, ROOF, [0.55, 0.5, 0.45, 1]),
    box("Block", "Cover", 31, 32, ROOF, ROOF + 2.4, [0.55, 0.4, 0.25, 1]),
    box("Block", "WallRight", 50, 51, ROOF, ROOF + 8),
    {"template": "Gunman", "name": "Gunman", "position": [38, ROOF + 0.75, 0], "set": {"": {"EnemyScript": {"health": 1}}}},
    # A story level is never rated: its exit goes straight on, without the level-complete screen.
    {"template": "ExitDoor", "name": "ExitDoor", "position": [46, ROOF, 0],
     "set": {"": {"ExitDoorScript": {"skipLevelCompleteScreen": True}}}},
    # Painted hints: roll under the low wall, then up the chimney wall by wall.
    hint("RollHint", 17.6, 0.4, 0),
    hint("WallJumpHint1", 23.4, 2.0, 45),
    hint("WallJumpHint2", 23.6, 3.8, 135),
    hint("WallJumpHint3", 23.4, 5.6, 45),
    # The companion's introduction, skipped after a death.
    {"name": "Intro", "components": [{"type": "GenericZumboLvlIntroHandlerScript"}], "children": [
        {"template": "Zumbo", "name": "Zumbo", "position": [3.4, 1.7, 0]},
        dict(trigger("IntroSpeech", 0, 0, [
            speech("lvl0Intro", "nameZumbo", "Intro/Zumbo", tap=True, delay=30, zumbo="Intro/Zumbo", voice="Intro/Zumbo/Voice"),
            speech("lvl0HeroReply", "", "Player", zumbo="Intro/Zumbo", voice="HeroVoice"),
        ], width=2, appear=40), children=[
            # Out of the world once the introduction has ended or was skipped: the overlay's cue.
            {"name": "Pending", "position": [0, -40, 0], "layer": 2,
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [0.1, 0.1]}]}]),
    ]},
    {"name": "TutorialGate", "components": [
        {"type": "IOScript"}, {"type": "IOLogicScript", "activateOnColInactive": "Intro/IntroSpeech/Pending", "activationDelay": 20}]},
    {"name": "ShowTutorial", "components": [
        {"type": "CustomFunctionScript", "functionName": "ActivateObject", "inputScript": "TutorialGate",
         "referenceObj": ["TutorialCanvas"], "disableOnTrigger": True}]},
    voice("HeroVoice", "voice/hero", 0, 0),
    # On the roof: the companion's warning (read before going on), the gunman wondering aloud
    # until he sees the hero, the way out; the bubble closes at the exit door.
    {"template": "Zumbo", "name": "ZumboRoof", "position": [29.5, ROOF + 2.6, 0], "set": {"": {"ZumboScript": {"disappearDelay": 90}}}},
    trigger("RoofSpeech", 27.8, ROOF, [
        speech("lvl0Gunman", "nameZumbo", "ZumboRoof", tap=True, delay=20, zumbo="ZumboRoof", voice="ZumboRoof/Voice"),
        speech("lvl0Guard", "", "Gunman", move=True, voice="GuardVoice")], width=1.5),
    voice("GuardVoice", "voice/gunman", 38, ROOF + 1),
    trigger("ExitSpeech", 40, ROOF, [
        speech("lvl0Exit", "nameZumbo", "ZumboRoof", move=True, zumbo="ZumboRoof", voice="ZumboRoof/Voice")]),
    {"template": "SpeechStopper", "name": "ExitSpeechStopper", "position": [45.5, ROOF, 0],
     "set": {"": {"BoxCollider2D": {"size": [2, 3]}}}},
    # Scenery behind the play plane.
    scenery("BackWall", -9, 25, -1, 10, 2.6, [0.72, 0.64, 0.56, 1]),
    scenery("BackWallRoof", 25, 51, ROOF, 16, 3.2, [0.66, 0.6, 0.55, 1]),
]

scene = {
    "format": 1,
    "name": "Tutorial",
    "renderSettings": {"fog": True, "fogColor": [0.62, 0.7, 0.8, 1], "fogStartDistance": 12, "fogEndDistance": 60,
                       "ambientSkyColor": [0.55, 0.62, 0.75, 1], "ambientEquatorColor": [0.45, 0.45, 0.5, 1],
                       "ambientGroundColor": [0.25, 0.22, 0.2, 1]},
    "nodes": with_ground(nodes),
}
with open(OUT, "w", encoding="utf-8") as f:
    json.dump(scene, f, ensure_ascii=False, indent=2)
    f.write("\n")
