"""The plumo window end to end, through the accessibility bus: files handed over on the command
line, "Convertir" pressed, outputs and history.json checked on disk; then a batch of videos
stopped with "Arrêter"; then a preset saved and used, and the history cleared. Exits non-zero
with a French message on the first failure."""

import json
import os
import subprocess
import sys
import time

import urllib.parse
import urllib.request

import pyatspi

PLUMO, WORK = sys.argv[1], sys.argv[2]
HISTORY = os.path.join(os.environ["XDG_DATA_HOME"], "Plumo", "history.json")


def fail(message):
    print("ÉCHEC :", message, flush=True)
    sys.exit(1)


def wait(condition, what, seconds=60.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail("attendu en vain : " + what)


def ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *arguments], check=True)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name in ("plumo", "Plumo"):
            return app
    return None


def find(app, name, role=None):
    """The first showing element with this accessible name (and role, when given)."""
    # A screen that is being built or torn down changes the tree under the walk: a child may be
    # gone (None) or vanish from the bus between two calls. Such a walk finds nothing this time;
    # the caller's wait asks again.
    try:
        matches = pyatspi.findAllDescendants(
            app, lambda a: a is not None and a.name == name and (role is None or a.getRole() == role))
        for element in matches:
            if element.getState().contains(pyatspi.STATE_SHOWING):
                return element
    except Exception:  # noqa: BLE001 - TypeError from a vanished child, GLib.Error from the bus
        return None
    return None


def button(app, name):
    """The push button with this name, shown or not (looked up once: a walk of the whole tree
    over the bus takes a while)."""
    found = pyatspi.findDescendant(
        app, lambda a: a is not None and a.name == name and a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if found is None:
        fail("pas de bouton « %s »" % name)
    return found


def press(element, name, seconds=60.0):
    """Presses the button as soon as it is shown and enabled."""
    def ready():
        state = element.getState()
        return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_ENABLED)
    wait(ready, "« %s » affiché et actif" % name, seconds)
    element.queryAction().doAction(0)


def click(element):
    """A real click in the middle of an element, for what offers no action over AT-SPI (the
    rows of the sidebar)."""
    box = element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def screen(app, name):
    """Shows one of the window's screens by clicking its row in the sidebar."""
    row = wait(lambda: find(app, name, pyatspi.ROLE_LIST_ITEM) or find(app, name,
                                                                        pyatspi.ROLE_TABLE_CELL),
               "la ligne « %s » de la barre latérale" % name)
    click(row)


def select_screen(app, name, shows):
    """Chooses a sidebar row as assistive technology does, by the row's own action (which
    selects it; no click, no current row), and waits for what only that screen shows."""
    row = wait(lambda: find(app, name, pyatspi.ROLE_LIST_ITEM) or find(app, name,
                                                                       pyatspi.ROLE_TABLE_CELL),
               "la ligne « %s » de la barre latérale" % name)
    actions = row.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if not names:
        fail("la ligne « %s » n’offre aucune action" % name)
    actions.doAction(names.index("Toggle") if "Toggle" in names else 0)
    wait(lambda: find(app, shows), "« %s » après le choix de « %s »" % (shows, name), 20)


def showing_dialogs(app, title):
    """The dialogs of this title on screen."""
    return [d for d in pyatspi.findAllDescendants(
        app, lambda a: a is not None and a.name == title and a.getRole() in (
            pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW))
        if d.getState().contains(pyatspi.STATE_SHOWING)]


def presets_file():
    try:
        with open(os.path.join(os.environ["XDG_DATA_HOME"], "Plumo", "presets.json"),
                  encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def local(url):
    """A file URL of the history as a path; None stays None."""
    if not url:
        return None
    return urllib.request.url2pathname(urllib.parse.urlparse(url).path)


def history():
    """history.json with its source and output URLs as paths."""
    try:
        with open(HISTORY, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError):
        return None
    for entry in entries:
        entry["source"] = local(entry.get("source"))
        entry["output"] = local(entry.get("output"))
    return entries


def main():
    photos = os.path.join(WORK, "photos")
    os.makedirs(photos)
    sources = []
    for i, size in enumerate(("640x480", "1600x1200")):
        path = os.path.join(photos, "photo-%d.jpg" % i)
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=" + size, "-frames:v", "1", path)
        sources.append(path)
    song = os.path.join(photos, "chanson.wav")
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=2", song)
    sources.append(song)

    window = subprocess.Popen([PLUMO, *sources], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        app = wait(application, "plumo sur le bus d’accessibilité", 90)
        wait(lambda: find(app, "Fichiers (3)"), "la file de trois fichiers", 90)
        convert = button(app, "Convertir")
        stop = button(app, "Arrêter")
        clear = button(app, "Vider la liste")
        press(convert, "Convertir")
        entries = wait(lambda: (h := history()) and len(h) == 3 and h, "trois entrées dans history.json")
        for entry in entries:
            if entry.get("output") is None:
                fail("non converti : %s (%s)" % (entry.get("source"), entry.get("error")))
            if not os.path.isfile(entry["output"]) or os.path.getsize(entry["output"]) == 0:
                fail("sortie absente : " + entry["output"])
        outputs = sorted(os.path.basename(e["output"]) for e in entries)
        if outputs != ["chanson.m4a", "photo-0.webp", "photo-1.webp"]:
            fail("sorties inattendues : %s" % outputs)
        # Each row reads as one phrase: the file, then what became of it.
        row = wait(lambda: pyatspi.findDescendant(
            app, lambda a: a is not None and (a.name or "").startswith(
                "photo-0.jpg, converti en photo-0.webp")), "la ligne de photo-0.jpg lue d’un bloc", 20)
        print("converti :", ", ".join(outputs), "; la ligne se lit :", row.name, flush=True)

        # A batch of videos, stopped while it runs.
        clips = []
        for i in range(4):
            path = os.path.join(WORK, "clip-%d.mov" % i)
            ffmpeg("-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=40",
                   "-c:v", "libx264", "-preset", "ultrafast", path)
            clips.append(path)
        subprocess.run([PLUMO, *clips], check=True, timeout=90)
        wait(lambda: find(app, "Fichiers (7)"), "la file de sept fichiers", 90)
        press(convert, "Convertir")
        press(stop, "Arrêter", 5)
        wait(lambda: clear.getState().contains(pyatspi.STATE_SHOWING), "la fin du lot arrêté", 120)
        def unrecorded():
            """The videos' outputs on disk that the history does not name (written a moment
            after the batch ends), and the videos' entries."""
            entries = [e for e in history() or [] if (e.get("source") or "").endswith(".mov")]
            named = {e["output"] for e in entries if e.get("output")}
            return [c[:-4] + ".mp4" for c in clips
                    if os.path.exists(c[:-4] + ".mp4") and c[:-4] + ".mp4" not in named], entries

        end = time.monotonic() + 15
        while unrecorded()[0] and time.monotonic() < end:
            time.sleep(0.2)
        left, done = unrecorded()
        if left:
            fail("sortie laissée par une conversion arrêtée : %s" % left)
        if len(done) >= len(clips):
            fail("le lot n’a pas été arrêté : %d vidéos traitées" % len(done))
        def strays():
            return [n for n in os.listdir(WORK) if n.startswith("plumo-") and n != "plumo-window-test"]
        # The queue's pictures are made once the batch is over, each in a work folder of its
        # own for a moment: only a folder that stays is left behind.
        end = time.monotonic() + 30
        while strays() and time.monotonic() < end:
            time.sleep(0.2)
        if strays():
            fail("dossiers de travail laissés : %s" % strays())
        # What was stopped waits for another batch: "Convertir" is on again.
        if not convert.getState().contains(pyatspi.STATE_ENABLED):
            fail("« Convertir » ne revient pas après l’arrêt")
        print("arrêté : %s" % ("; ".join("%s → %s" % (os.path.basename(e["source"]), e.get("error") or
                                                    os.path.basename(e["output"])) for e in done)
                                or "aucune vidéo convertie, %d en attente" % len(clips)), flush=True)

        # A preset made of the current settings, then used; then the history cleared.
        screen(app, "Préréglages")
        name = wait(lambda: find(app, "Nom du préréglage", pyatspi.ROLE_TEXT),
                    "le champ « Nom du préréglage »")
        name.queryEditableText().setTextContents("  Été à la mer ")
        save = wait(lambda: find(app, "Enregistrer", pyatspi.ROLE_PUSH_BUTTON), "« Enregistrer »")
        press(save, "Enregistrer")
        stored = wait(lambda: (p := presets_file()) and p, "presets.json écrit")
        names = [preset.get("name") for preset in stored]
        if names != ["Été à la mer"]:
            fail("préréglages enregistrés : %s" % names)
        use = wait(lambda: find(app, "Utiliser Été à la mer", pyatspi.ROLE_PUSH_BUTTON),
                   "« Utiliser » du nouveau préréglage")
        press(use, "Utiliser")
        wait(lambda: find(app, "Fichiers (7)"), "l’écran de conversion après « Utiliser »")
        screen(app, "Historique")
        erase = wait(lambda: find(app, "Effacer l’historique", pyatspi.ROLE_PUSH_BUTTON),
                     "« Effacer l’historique »")
        press(erase, "Effacer l’historique")
        wait(lambda: history() == [], "history.json vidé")
        wait(lambda: find(app, "Rien pour l’instant : chaque conversion arrive ici."),
             "le texte d’un historique vide")
        print("préréglage enregistré et utilisé, historique effacé", flush=True)

        # Each screen chosen through the accessibility bus's selection shows.
        for name, shows in (("Préréglages", "Nom du préréglage"),
                            ("Historique", "Rien pour l’instant : chaque conversion arrive ici."),
                            ("Convertir", "Zone de dépôt des fichiers")):
            select_screen(app, name, shows)
        print("barre latérale : chaque écran choisi par l’accessibilité s’affiche", flush=True)

        # One Plumo: the update link twice while its answer is open, then a photo. Each second
        # process hands over and ends at once; one dialog; the photo joins the queue.
        for _ in range(2):
            handed = subprocess.run([PLUMO, "plumo://update"], timeout=30, capture_output=True)
            if handed.returncode != 0:
                fail("plumo plumo://update : statut %d, %s" % (handed.returncode,
                                                              handed.stderr.decode()))
        wait(lambda: len(showing_dialogs(app, "Mises à jour")) == 1, "la réponse aux mises à jour")
        time.sleep(1)
        if len(showing_dialogs(app, "Mises à jour")) != 1:
            fail("%d réponses aux mises à jour" % len(showing_dialogs(app, "Mises à jour")))
        extra = os.path.join(photos, "encore.jpg")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1", extra)
        handed = subprocess.run([PLUMO, extra], timeout=30, capture_output=True)
        if handed.returncode != 0:
            fail("plumo encore.jpg : statut %d, %s" % (handed.returncode, handed.stderr.decode()))
        wait(lambda: find(app, "Fichiers (8)"), "la photo passée à la fenêtre déjà ouverte", 30)
        if window.poll() is not None:
            fail("la première fenêtre s’est fermée")
        plumos = [a for a in (pyatspi.Registry.getDesktop(0).getChildAtIndex(i)
                              for i in range(pyatspi.Registry.getDesktop(0).childCount))
                  if a is not None and a.name in ("plumo", "Plumo")]
        if len(plumos) != 1:
            fail("%d Plumo sur le bus d’accessibilité" % len(plumos))
        print("une seule fenêtre : une réponse aux mises à jour, la photo ajoutée", flush=True)
    finally:
        window.terminate()
        try:
            window.wait(10)
        except subprocess.TimeoutExpired:
            window.kill()


main()
