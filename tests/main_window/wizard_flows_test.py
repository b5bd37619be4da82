#!/usr/bin/env python3
"""The installer's wizard end to end, as a user goes through it.

  wizard_flows_test.py BUILD_DIR SERVER_STATE_DIR [unittest arguments]

The real ParlomindSetup.exe, copied with a settings file of its own (no
network check, the licence terms link pointed at the local server), runs
under Wine on the current display against the package server of
SERVER_STATE_DIR, which serves the demo product's packages. Each flow is
checked by its outcome: the registry record, the installed files and
shortcuts, and which windows and pages show. Pictures of every state land in
BUILD_DIR/test-output/main-window.
"""
import os
import shutil
import subprocess
import sys
import time
import unittest

from PIL import ImageChops, ImageStat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wizard import Desktop, FlowError, Installer, wait_for  # noqa: E402

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 2 else None
STATE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
ONE_CLICK, CUSTOM, PROGRESS, FINISHED = range(4)
WORK = r"C:\MWTest"  # every folder a flow installs into, removed before each flow
EARLIER = WORK + r"\earlier"
# The one-click page's folders (administrator console user or not).
DEFAULT_FOLDERS = (r"C:\users\%(user)s\AppData\Roaming\korvane", r"C:\Program Files (x86)\parlomind",
                   r"C:\Program Files\parlomind")
PRODUCT = "ParlomindDemoProduct"  # the demo product's window class
# Long enough for the demo package's download and run; the waits end as soon
# as the state shows.
INSTALL_TIMEOUT = 120
# How long something that must not happen is given to happen anyway.
SETTLE = 1.5


def server_file(name):
    with open(os.path.join(STATE, name)) as f:
        return f.read().strip()


def served(name, options=None):
    """The URL under which the server offers the file of this name."""
    port = server_file("port")
    for line in server_file("urls").splitlines():
        file, path = line.split()
        if file == name:
            if options:
                path = "/o/%s%s" % (options, path)
            return "http://127.0.0.1:%s%s" % (port, path)
    raise FlowError("%s is not served" % name)


class WizardFlow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.d = Desktop(BUILD, os.path.join(BUILD, "test-output", "main-window"))
        # A private copy of the installer with its own settings file: the
        # file beside the shared one would change every other test's runs.
        folder = os.path.join(BUILD, "main-window")
        os.makedirs(folder, exist_ok=True)
        cls.setup_exe = os.path.join(folder, "ParlomindSetup.exe")
        shutil.copy2(os.path.join(BUILD, "bin", "ParlomindSetup.exe"), cls.setup_exe)
        port = server_file("port")
        with open(os.path.join(folder, "KorvaneInstallerConfig.ini"), "w", newline="\r\n") as f:
            f.write("[Install]\nDownloadUrl=%s\nDownloadType=1\nIsCheckNet=false\nDownloadScale=0.7\n"
                    "TermsUrl=http://127.0.0.1:%s/terms\nProductUrl=http://127.0.0.1:%s/product\n"
                    % (served("demo_package.exe"), port, port))
        cls.log_dir = folder

    def setUp(self):
        self.runs = []
        self.products = []
        self.clean_slate()

    def tearDown(self):
        for run in self.runs:
            run.end()
        self.close_products()
        for p in self.products:
            try:
                os.killpg(p.pid, 9)
            except ProcessLookupError:
                pass
            p.wait(timeout=30)
        self.clean_slate()

    # -- Helpers
    def clean_slate(self):
        self.d.forget_install()
        for folder in (WORK,) + DEFAULT_FOLDERS:
            shutil.rmtree(self.d.host_path(folder % {"user": self.user()}), ignore_errors=True)
        for link in self.shortcuts():
            if os.path.lexists(link):
                os.remove(link)
        gate = os.path.join(STATE, self.gate_name())
        if os.path.exists(gate):
            os.remove(gate)

    def gate_name(self):
        return "gate-" + self.id().split(".")[-1]

    @staticmethod
    def user():
        return subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()

    def shortcuts(self):
        user = os.path.join(self.d.prefix, "drive_c", "users", self.user())
        return (os.path.join(user, "Desktop", "Parlomind.lnk"),
                os.path.join(user, "AppData", "Roaming", "Microsoft", "Internet Explorer", "Quick Launch",
                             "Parlomind.lnk"))

    def start(self, *args, url=None):
        args = list(args)
        if url:
            args.append("-downloadurl=" + url)
        log = os.path.join(self.log_dir, self.id().split(".")[-1] + ".log")
        run = Installer(self.d, self.setup_exe, args, log=log)
        self.runs.append(run)
        return run

    def shot(self, name, window, margin=8):
        self.d.save("%s-%s" % (self.id().split(".")[-1], name), window, margin)

    def install_silently(self, parent=EARLIER):
        """An earlier installation into PARENT\\parlomind, made by the unattended installer."""
        code = subprocess.run([self.d.wine_run, self.setup_exe, "-silent", "-installdir=" + parent],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=INSTALL_TIMEOUT).returncode
        self.assertEqual(0, code, "the earlier installation")
        self.assertEqual(parent + r"\parlomind", self.d.registry("InstallPath"))
        return parent + r"\parlomind"

    def start_product(self, folder):
        p = subprocess.Popen([self.d.wine_run, self.d.host_path(folder + r"\parlomind.exe")],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        self.products.append(p)
        wait_for("the product's window", lambda: self.d.window(PRODUCT))

    def close_products(self):
        for w in self.d.windows():
            if w.cls == PRODUCT:
                self.d.close_window(w)
        wait_for("the product to end", lambda: not self.d.running("parlomind.exe"), 15)

    def assert_installed(self, folder):
        self.assertEqual(folder, self.d.registry("InstallPath"))
        self.assertEqual(folder + r"\uninst.ep", self.d.registry("UnInstallEp"))
        for name in ("parlomind.exe", "parlomind.dat", "uninst.ep"):
            self.assertTrue(os.path.exists(self.d.host_path(folder + "\\" + name)), name)
        self.assertFalse(os.path.exists(self.d.host_path(folder + r"\__Package_parlomind.exe")),
                         "the package is deleted after its run")

    def shows_background(self, run, window, control, page):
        """Whether the control's place shows the page background alone (the control is hidden)."""
        l, t, r, b = self.d.main.rect(control)
        shot = self.d.screen().crop((window.x + l, window.y + t, window.x + r, window.y + b))
        bg = self.d.backgrounds[page].crop((l, t, r, b))
        # Hidden, the place is the background to the pixel; a control drawn
        # there, even a thin glyph, moves the mean by a few units.
        return ImageStat.Stat(ImageChops.difference(shot, bg).convert("L")).mean[0] < 0.5

    def type_folder(self, run, window, folder):
        l, t, r, b = self.d.main.rect("installDirEdit")
        box = (window.x + l, window.y + t, window.x + r, window.y + b)

        def look_changes_from(before):
            return lambda: ImageChops.difference(self.d.screen().crop(box), before).getbbox() is not None
        # Under the pointer the box looks hot; clicked, it takes the focus and
        # looks focused: only then do keys reach it.
        idle = self.d.screen().crop(box)
        self.d.xdotool("mousemove", "--sync", (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        wait_for("the folder box to look hot", look_changes_from(idle), 10)
        hot = self.d.screen().crop(box)
        self.d.xdotool("click", "1")
        wait_for("the folder box to take the focus", look_changes_from(hot), 10)
        self.d.key("End")
        self.d.key("shift+Home")
        self.d.type(folder)
        self.d.key("Tab")

    def close_through_exit_prompt(self, run, window):
        run.click("closebtn", window)
        run.answer("ExitTipWnd", "okBtn")
        self.assertEqual(0, run.wait_exit())

    # -- Flows
    def test_one_click_install(self):
        run = self.start()
        w = run.main_window()
        run.wait_page(ONE_CLICK)
        self.shot("one-click", w)
        run.click("defaultInstallBtn", w)
        # The demo package installs in moments: the progress page may be
        # gone before a picture of it is taken.
        if run.wait_page_among((PROGRESS, FINISHED)) == PROGRESS:
            self.shot("progress", w)
        run.wait_page(FINISHED, INSTALL_TIMEOUT)
        self.shot("finished", w)
        folder = self.d.registry("InstallPath")
        self.assertIsNotNone(folder, "the install is recorded")
        self.assertTrue(folder.endswith(r"\parlomind"), folder)
        self.assert_installed(folder)
        for link in self.shortcuts():
            self.assertTrue(os.path.exists(link), link)
        # The package asked for no start: the button only closes the window.
        run.click("openProduceBtn", w)
        self.assertEqual(0, run.wait_exit())
        self.assertIsNone(self.d.window(PRODUCT), "the product was not to be started")

    def test_custom_install_into_typed_folder(self):
        run = self.start()
        w = run.main_window()
        run.click("customeBtn", w)
        run.wait_page(CUSTOM)
        self.shot("custom", w)
        self.type_folder(run, w, "C:/MWTest/typed/apps")
        run.click("createDSCb", w)  # no desktop shortcut
        self.shot("custom-typed", w)
        run.click("customeInstallBtn", w)
        run.wait_page(FINISHED, INSTALL_TIMEOUT)
        self.assert_installed(WORK + r"\typed\apps\parlomind")
        desktop, quick = self.shortcuts()
        self.assertFalse(os.path.exists(desktop), "the desktop shortcut was unticked")
        self.assertTrue(os.path.exists(quick), "the quick-launch shortcut was ticked")
        run.click("closebtn", w)  # on the finished page: closes without asking
        self.assertEqual(0, run.wait_exit())

    def test_unticked_terms_box(self):
        run = self.start()
        w = run.main_window()
        run.wait_page(ONE_CLICK)
        self.assertTrue(self.shows_background(run, w, "tipLbl", ONE_CLICK), "the reminder is hidden at start")
        run.click("treatyCb", w)
        run.click("customeBtn", w)  # disabled now
        run.click("defaultInstallBtn", w)  # only shows the reminder
        wait_for("the reminder", lambda: not self.shows_background(run, w, "tipLbl", ONE_CLICK), 10)
        self.shot("reminder", w)
        time.sleep(SETTLE)
        self.assertEqual(ONE_CLICK, run.page(w), "neither button leaves the page")
        self.assertIsNone(self.d.registry("InstallPath"), "nothing installs")
        run.click("treatyCb", w)  # ticked again: the reminder goes, the custom button works
        wait_for("the reminder to go", lambda: self.shows_background(run, w, "tipLbl", ONE_CLICK), 10)
        run.click("customeBtn", w)
        run.wait_page(CUSTOM)
        self.close_through_exit_prompt(run, w)

    def test_progress_page_cannot_be_closed(self):
        # The download's GETs get their headers and then silence.
        run = self.start(url=served("demo_package.exe", "hold=0,holdfor=60"))
        w = run.main_window()
        run.click("defaultInstallBtn", w)
        run.wait_page(PROGRESS)
        self.shot("progress-held", w)
        self.assertTrue(self.shows_background(run, w, "titleGrpCtn", PROGRESS),
                        "the minimise and close buttons are hidden")
        run.click("closebtn", w)  # where it would be
        run.click("progressLb", w)  # the focus on the window for the keys
        self.d.key("alt+F4")
        time.sleep(SETTLE)
        self.assertTrue(run.running(), "the installer is still running")
        self.assertTrue(run.no_prompt(), "no prompt was asked for")
        self.assertEqual(PROGRESS, run.page(w))

    def test_alt_f4_closes_other_pages_without_asking(self):
        # The counterpart of the progress page: the same keys do reach the window.
        run = self.start()
        w = run.main_window()
        run.click("customeBtn", w)
        run.wait_page(CUSTOM)
        self.d.key("alt+F4")
        self.assertEqual(0, run.wait_exit())
        self.assertIsNone(self.d.registry("InstallPath"))

    def test_failed_download_and_its_answers(self):
        # Row: answer, whether the gate opens first, then what follows. Every
        # GET is cut short until the gate opens, so the first attempt fails.
        for answer in ("okBtn", "cancelBtn"):
            with self.subTest(answer=answer):
                self.clean_slate()
                gate = self.gate_name() + answer
                run = self.start(url=served("demo_package.exe", "cut=0,cutuntil=" + gate))
                w = run.main_window()
                run.click("customeBtn", w)
                run.wait_page(CUSTOM)
                self.type_folder(run, w, "C:/MWTest/retry")
                run.click("createQSCb", w)  # no quick-launch shortcut
                run.click("customeInstallBtn", w)
                run.wait_page(PROGRESS)
                prompt = run.prompt("NetworkTipWnd", INSTALL_TIMEOUT)
                self.shot("failed-download-" + answer, prompt, 12)
                if answer == "okBtn":  # "重新安装": the same choices again, and now the server answers
                    open(os.path.join(STATE, gate), "w").close()
                    run.answer("NetworkTipWnd", "okBtn")
                    run.wait_page(FINISHED, INSTALL_TIMEOUT)
                    self.assert_installed(WORK + r"\retry\parlomind")
                    desktop, quick = self.shortcuts()
                    self.assertTrue(os.path.exists(desktop))
                    self.assertFalse(os.path.exists(quick), "the retry keeps the unticked box")
                    run.click("closebtn", w)
                    self.assertEqual(0, run.wait_exit())
                else:  # "稍后再试": back to the page the install started from
                    run.answer("NetworkTipWnd", "cancelBtn")
                    run.wait_page(CUSTOM)
                    self.assertTrue(run.running())
                    self.assertIsNone(self.d.registry("InstallPath"))
                    self.close_through_exit_prompt(run, w)
                os.remove(os.path.join(STATE, gate)) if os.path.exists(os.path.join(STATE, gate)) else None

    def test_retry_of_an_update_installs_into_the_updated_folder(self):
        # The update removes the earlier version first, so by the retry its
        # uninstaller is gone and the default folder would differ.
        folder = self.install_silently()
        gate = self.gate_name()
        run = self.start(url=served("demo_package.exe", "cut=0,cutuntil=" + gate))
        run.answer("InstalledPathTipWnd", "okBtn")
        run.prompt("NetworkTipWnd", INSTALL_TIMEOUT)
        open(os.path.join(STATE, gate), "w").close()
        run.answer("NetworkTipWnd", "okBtn")
        run.wait_page(FINISHED, INSTALL_TIMEOUT)
        self.assert_installed(folder)
        run.click("closebtn")
        self.assertEqual(0, run.wait_exit())

    def test_package_failure(self):
        run = self.start(url=served("demo_package_failing.exe"))
        w = run.main_window()
        run.click("defaultInstallBtn", w)
        prompt = run.prompt("MessageBox2Wnd", INSTALL_TIMEOUT)
        self.shot("prompt", prompt, 12)
        run.answer("MessageBox2Wnd", "closebtn")
        run.wait_page(ONE_CLICK)
        self.assertIsNone(self.d.registry("InstallPath"), "a failed package is not recorded")
        self.close_through_exit_prompt(run, w)

    def test_running_product_with_earlier_install(self):
        folder = self.install_silently()
        self.start_product(folder)
        run = self.start()
        prompt = run.prompt("MessageBox1Wnd")
        self.shot("prompt", prompt, 12)
        self.assertIsNone(self.d.window("MainWnd"), "the prompt comes before the window shows")
        run.click("closebtn", prompt, "MessageBox1Wnd")
        seen = set()

        def ended():
            seen.update(w.cls for w in self.d.windows())
            return not run.running()
        wait_for("the installer to close", ended, 30)
        self.assertEqual(0, run.wait_exit())
        self.assertFalse(seen & {"InstalledPathTipWnd", "MessageBox2Wnd", "NetworkTipWnd", "ExitTipWnd"},
                         "only the running-product prompt shows")
        self.assertEqual(folder, self.d.registry("InstallPath"), "the earlier record stays")

    def test_installed_path_prompt_answers(self):
        folder = self.install_silently()
        # Row: button, whether the product opens, whether the installer goes
        # on to install. The update comes last: it replaces the installation.
        for button, opens, installs in (("closebtn", False, False), ("cancelBtn", True, False),
                                        ("okBtn", False, True)):
            with self.subTest(button=button):
                run = self.start()
                prompt = run.prompt("InstalledPathTipWnd")
                self.assertIsNone(self.d.window("MainWnd"), "the question comes before the window shows")
                self.shot("prompt-" + button, prompt, 12)
                run.answer("InstalledPathTipWnd", button)
                if installs:  # "安装最新版本": the update into the earlier folder
                    w = run.main_window()
                    run.wait_page(FINISHED, INSTALL_TIMEOUT)
                    self.assert_installed(folder)
                    run.click("closebtn", w)
                self.assertEqual(0, run.wait_exit())
                if opens:  # "打开软件"
                    wait_for("the product's window", lambda: self.d.window(PRODUCT))
                    self.close_products()
                else:
                    self.assertIsNone(self.d.window(PRODUCT))
                self.assertEqual(folder, self.d.registry("InstallPath"))

    def test_auto_startup_starts_the_product_on_the_finished_page(self):
        run = self.start(url=served("demo_package_autostart.exe"))
        w = run.main_window()
        run.click("defaultInstallBtn", w)
        run.wait_page(FINISHED, INSTALL_TIMEOUT)
        wait_for("the product's window", lambda: self.d.window(PRODUCT))
        self.shot("finished-autostart", w)
        self.assertEqual(FINISHED, run.page(w))
        run.click("openProduceBtn", w)  # only closes: the product already runs
        self.assertEqual(0, run.wait_exit())
        products = [x for x in self.d.windows() if x.cls == PRODUCT]
        self.assertEqual(1, len(products), "the product was started once")

    def test_exit_prompt_answers(self):
        # Row: button, whether the installer ends. Leaving comes last.
        run = self.start()
        w = run.main_window()
        for button, leaves in (("cancelBtn", False), ("closebtn", False), ("okBtn", True)):
            with self.subTest(button=button):
                run.click("closebtn", w)
                prompt = run.prompt("ExitTipWnd")
                if button == "cancelBtn":
                    self.shot("prompt", prompt, 12)
                run.answer("ExitTipWnd", button)
                if leaves:
                    self.assertEqual(0, run.wait_exit())
                else:
                    time.sleep(SETTLE)
                    self.assertTrue(run.running())
                    self.assertEqual(ONE_CLICK, run.page(w))


if __name__ == "__main__":
    if BUILD is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
