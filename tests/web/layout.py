"""Where the game screen's parts lie in the picture, as the build's kelmo-replay --layout
prints them (display/layout.h holds them). The page's tests and benchmarks look for the
well, the title and the texts through LAYOUT, loaded once from that line, and keep no copy.

    LAYOUT.load(PATH)    PATH holds the output of kelmo-replay --layout
"""
import json


class Layout:
    def load(self, path):
        with open(path) as f:
            data = json.load(f)

        def point(name):
            return data[name]['x'], data[name]['y']

        def rect(name):
            r = data[name]
            return r['x'], r['y'], r['width'], r['height']

        self.picture = data['picture']['width'], data['picture']['height']
        self.cell = data['cell']
        self.text_cell = data['text_cell']['width'], data['text_cell']['height']
        self.well = rect('well')
        self.field_frame = rect('field_frame')
        self.title = point('title')
        self.score = point('score')
        self.play_area = rect('play_area')
        self.game_over_area = rect('game_over_area')
        self.game_over_image = point('game_over_image')
        self.game_over_prompt = point('game_over_prompt')
        self.game_over_label = point('game_over_label')
        self.result_score = point('result_score')
        self.frame_error_line = point('frame_error_line')

    def text_box(self, at, columns, lines=1, skip=0):
        """The box of `lines` lines of `columns` text cells at the point `at`, starting
        `skip` cells to its right."""
        width, height = self.text_cell
        x, y = at[0] + width * skip, at[1]
        return x, y, x + width * columns, y + height * lines

    def cell_at(self, column, row):
        """The top-left corner of the well's cell (column from 0, row from 0 at the top)."""
        return self.well[0] + self.cell * column, self.well[1] + self.cell * row


LAYOUT = Layout()
