#!/usr/bin/env python3
"""Brings the Chinese language sources up to date with the English base library.

res/lang/FBDsrc.txt is the master: every statement is copied in order, and each quoted text is
replaced by its translation from the tables below. A text the tables cannot translate but
that FBDsrc_Simplified.txt / FBDsrc_Traditional.txt already holds translated (by hand) is kept.
Status bar texts keep the ASCII colon that ends their pane label. Menu texts keep their mnemonic as "(&X)" after the Chinese text. Texts with no translation yet
stay English and are listed, so a translator can add them here or edit the language file.

Traditional texts are derived from the Simplified ones with a character table; the build
converts nothing, so the table must cover every character used (checked: Big5 must encode it).
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LANG = os.path.normpath(os.path.join(HERE, '..', 'res', 'lang'))

ZH = {
    'QuillPC': 'QuillPC 编程软件',
    '\\nProject\\nQuillPC Project\\nQuillPC Files (*.kfb)\\n.kfb\\nFBD.Document\\nQuillPC Project':
        '\\n工程\\nQuillPC 工程\\nQuillPC 工程文件 (*.kfb)\\n.kfb\\nFBD.Document\\nQuillPC 工程',
    'Ready': '就绪',
    'Firmware: 00.00.00': '固件版本: 00.00.00',
    'Mode: Simulation ': '状态: 仿真运行中 ',
    ' Not connected ': ' 未连接控制器 ',
    'Model: TKR-240-ATSE ': '型号: TKR-240-ATSE ',
    'Page: 8 ': '页: 8 ',
    'Firmware:': '固件版本:',
    'Running': '运行',
    'Stopped': '停止',
    'Connected': '已连接',
    'Not connected': '未连接',
    'A file the program needs cannot be opened. Check the installation folder.':
        '无法打开程序所需的文件。请检查安装文件夹。',
    'The file is not a QuillPC project (*.kfb), or a data file is damaged.':
        '该文件不是 QuillPC 工程文件 (*.kfb)，或数据文件已损坏。',
    'The new language is used from the next start of the program. Continue?':
        '新语言将在程序下次启动时生效。是否继续？',
    'The project has been changed. Save the changes?': '工程已修改。是否保存修改？',
    'The simulation is running. Stop the simulation?': '仿真正在运行。是否停止仿真？',
    'The program is online with the controller. Go offline?': '程序正与控制器在线。是否离线？',
    'The printer cannot be prepared for printing.': '无法准备打印机进行打印。',
    'No default printer is installed. Install a printer to use the print preview.':
        '未安装默认打印机。请安装打印机后再使用打印预览。',
    'The print preview cannot be started.': '无法启动打印预览。',
    'Automatic layout stopped: a column would hold more than 50 blocks.':
        '自动排列已停止：一列中将超过 50 个功能块。',
    'The clipboard content cannot be pasted here: the controller model has too few free operands.':
        '无法在此粘贴剪贴板内容：控制器型号的空闲操作数不足。',
    'The diagram has errors. Check that every block input is connected.':
        '图中有错误。请检查每个功能块的输入是否已连接。',
    'Timer mode 7 needs two timer numbers, but only one is free.':
        '定时器模式 7 需要两个定时器编号，但只剩一个空闲。',
    'No free timer number is left for the second time of mode 7.':
        '没有空闲的定时器编号可用于模式 7 的第二个时间。',
    'Enter a value from 1 to 1000.': '请输入 1 到 1000 之间的数值。',
    'The link range is not valid: the first point plus the count exceeds the operands of this kind.':
        '连接范围无效：起始点加点数超出了该类操作数的数量。',
    'Blocks stand on the pages that would be removed. Remove those pages anyway?':
        '要删除的页面上有功能块。仍然删除这些页面吗？',
    'The date is not valid.': '日期无效。',
    'The time is not valid.': '时间无效。',
    'The text was not found.': '未找到该文字。',
    'The PWM values are not valid: each pulse must not be longer than its period.':
        'PWM 数值无效：脉宽不能大于周期。',
    'The HMI screens have been changed. Keep the changes?': 'HMI 画面已修改。是否保留修改？',
    'The comments have been changed. Keep the changes?': '注释已修改。是否保留修改？',
    'Arrange the diagram automatically now?': '现在自动排列图形吗？',
    'Connect to a controller first.': '请先连接控制器。',
    'Enter a number.': '请输入数字。',
    'Enter a value from %1 to %2.': '请输入 %1 到 %2 之间的数值。',
    'No more wire junctions: a diagram holds at most 498 junction pairs.':
        '不能再添加连线节点：一张图最多 498 对节点。',
    'The serial port cannot be opened.': '无法打开串口。',
    'The serial port is already open.': '串口已经打开。',
    'No controller answers. Check the cable, the port and the station ID.':
        '控制器无应答。请检查电缆、串口和站号。',
    'A controller with another station ID answered. Use this controller?':
        '应答的控制器站号不同。是否使用该控制器？',
    'Read the program from the controller first?\\nOK reads it; Cancel keeps the diagram on screen.':
        '是否先从控制器读取程序？\\n“确定”读取程序；“取消”保留屏幕上的图形。',
    'The controller does not allow online mode now.': '控制器当前不允许在线模式。',
    'The password is not correct.': '密码不正确。',
    'The program cannot be written while online or while the controller runs.':
        '在线或控制器运行时不能写入程序。',
    "The program cannot be written: the controller is another model than the project's.":
        '不能写入程序：控制器型号与工程不符。',
    'Write the program to the controller?': '将程序写入控制器吗？',
    'The controller settings do not allow this. Write the settings first?':
        '控制器设置不允许此操作。是否先写入设置？',
    'Frame error: the controller received a damaged request.': '帧错误：控制器收到的请求已损坏。',
    'The controller runs and refuses this command.': '控制器正在运行，拒绝此命令。',
    'The controller is locked by a password and refuses this command.':
        '控制器已被密码锁定，拒绝此命令。',
    'A value is out of range.': '数值超出范围。',
    'The controller reports a system memory error.': '控制器报告系统存储器错误。',
    'The controller has no real-time clock.': '控制器没有实时时钟。',
    'The controller reports an error.': '控制器报告错误。',
    "The command does not match the controller's edit mode.": '命令与控制器的编辑模式不符。',
    'Reserved': '保留',
    'Wrong station ID.': '站号错误。',
    'Reading blocks...': '正在读取功能块...',
    'Reading outputs Q...': '正在读取输出 Q...',
    'Reading outputs Y...': '正在读取输出 Y...',
    'Reading markers M...': '正在读取中间继电器 M...',
    'Reading markers N...': '正在读取中间继电器 N...',
    'Reading HMI screens...': '正在读取 HMI 画面...',
    'Reading links...': '正在读取连接块...',
    'Reading PWM...': '正在读取 PWM...',
    'Reading shift blocks...': '正在读取移位块...',
    'Reading characters...': '正在读取字符...',
    'Writing characters...': '正在写入字符...',
    'Writing outputs Q...': '正在写入输出 Q...',
    'Writing outputs Y...': '正在写入输出 Y...',
    'Writing markers M...': '正在写入中间继电器 M...',
    'Writing markers N...': '正在写入中间继电器 N...',
    'Writing HMI screens...': '正在写入 HMI 画面...',
    'Writing links...': '正在写入连接块...',
    'Writing PWM...': '正在写入 PWM...',
    'Writing shift blocks...': '正在写入移位块...',
    'Writing blocks...': '正在写入功能块...',
    'Input': '输入',
    'Analog input': '模拟量输入',
    'High-speed input': '高速输入',
    'Output': '输出',
    'X input': 'X 输入',
    'Y output': 'Y 输出',
    'Marker': '中间继电器',
    'N marker': 'N 中间继电器',
    'Shift': '移位',
    'Link': '连接',
    'High': '高电平',
    'Low': '低电平',
    'constant': '常量',
    'Pulse': '脉冲',
    'RS trigger': 'RS 触发器',
    'Timer': '定时器',
    'Counter': '计数器',
    'RTC': '实时时钟',
    'Analog comparator': '模拟量比较器',
    'AND (edge)': 'AND（边沿）',
    'NAND (edge)': 'NAND（边沿）',
    'Display': '显示',
    'On delay': '通电延时',
    'Accumulating on delay': '累计通电延时',
    'Off delay': '断电延时',
    'Pulse after switch-off': '断开后脉冲',
    'Flasher': '闪烁',
    'Flasher, start/stop': '闪烁，启动/停止',
    'On time and off time': '通断时间',
    'Up/down, stop at preset': '加/减计数，到设定值停止',
    'Up/down, count on': '加/减计数，继续计数',
    'Up/down, stop at preset, retentive': '加/减计数，到设定值停止，断电保持',
    'Up/down, count on, retentive': '加/减计数，继续计数，断电保持',
    'Up/down from zero': '从零加/减计数',
    'Up/down from zero, retentive': '从零加/减计数，断电保持',
    'High-speed count': '高速计数',
    'Frequency window': '频率窗口',
    'Daily': '每天',
    'Weekly': '每周',
    'Dated': '按日期',
    'Shown': '显示',
    'Off': '关闭',
    'From station': '随站号',
    'Manual': '手动',
    'min': '分',
    's': '秒',
    'Sun': '日', 'Mon': '一', 'Tue': '二', 'Wed': '三', 'Thu': '四', 'Fri': '五', 'Sat': '六',
    'Days:': '星期：',
    'Days off:': '关断星期：',
    'Years:': '年份：',
    'Off date:': '关断日期：',
    'Mode:': '模式：',
    'Value:': '数值：',
    'Time base:': '时基：',
    'First time:': '第一时间：',
    'Second time:': '第二时间：',
    'Comment:': '注释：',
    'Fixed time:': '固定时间：',
    'Upper limit:': '上限：',
    'Lower limit:': '下限：',
    'From:': '起始：',
    'Address:': '地址：',
    'Count:': '点数：',
    'Outputs:': '输出点数：',
    'Output kind:': '输出类型：',
    'Period': '周期',
    'Name': '名称',
    'Comment': '注释',
    'Input state': '输入状态',
    'X input state': 'X 输入状态',
    'Marker state': 'M 状态',
    'N marker state': 'N 状态',
    'Time setting': '时间设定',
    'Off time setting': '断开时间设定',
    'Pulse time setting': '脉冲时间设定',
    'Current value': '当前值',
    'On time': '接通时间',
    'Off time': '断开时间',
    'Preset': '设定值',
    'Fixed time': '固定时间',
    'Upper limit': '上限',
    'Lower limit': '下限',
    'Reference': '参考值',
    'Project:': '工程：',
    'Company:': '公司：',
    'Designer:': '设计：',
    'Description:': '说明：',
    'Checked:': '审核：',
    'Date:': '日期：',
    'Page:': '页：',
    'Kind / comment': '类型 / 注释',
    'Settings': '设定',
    # Command prompts
    'Create a new project': '新建工程', 'New': '新建',
    'Create a new project for a controller model': '为控制器型号新建工程',
    'Open a project': '打开工程', 'Open': '打开',
    'Close the project': '关闭工程', 'Close': '关闭',
    'Close all projects': '关闭所有工程', 'Close all': '全部关闭',
    'Save the project': '保存工程', 'Save': '保存',
    'Save the project under a new name': '以新名称保存工程', 'Save as': '另存为',
    'Choose the printer and its settings': '选择打印机及其设置', 'Print setup': '打印设置',
    'Print the diagram and the block parameters': '打印图形和功能块参数', 'Print': '打印',
    'Show the printout on screen': '在屏幕上显示打印效果', 'Print preview': '打印预览',
    'Quit the program': '退出程序', 'Exit': '退出',
    'Copy the selection to the clipboard': '将所选内容复制到剪贴板', 'Copy': '复制',
    'Cut the selection to the clipboard': '将所选内容剪切到剪贴板', 'Cut': '剪切',
    'Find a block by name or comment': '按名称或注释查找功能块', 'Find': '查找',
    'Paste the clipboard': '粘贴剪贴板内容', 'Paste': '粘贴',
    'Select the whole diagram': '选择整个图形', 'Select all': '全选',
    'Undo the last change': '撤销上一次修改', 'Undo': '撤销',
    'Redo the change undone last': '恢复上一次撤销的修改', 'Redo': '恢复',
    'Show the program version': '显示程序版本', 'About': '关于',
    'Use English from the next start': '下次启动时使用英文', 'English': '英文',
    'Use Simplified Chinese from the next start': '下次启动时使用简体中文',
    'Simplified Chinese': '简体中文',
    'Use Traditional Chinese from the next start': '下次启动时使用繁体中文',
    'Traditional Chinese': '繁体中文',
    'Open the user guide': '打开用户指南', 'Help': '帮助',
    'Change the controller model of the project': '更改工程的控制器型号', 'Change model': '更改型号',
    'Delete the selection': '删除所选内容', 'Delete': '删除',
    'Delete every text box of the diagram': '删除图中所有文本框', 'Delete all texts': '删除所有文本',
    'Switch the display option': '切换显示选项', 'Display option': '显示选项',
    'Arrange all blocks automatically': '自动排列所有功能块', 'Auto layout': '自动排列',
    'Align the selected blocks at the top': '所选功能块顶端对齐', 'Align top': '顶端对齐',
    'Align the selected blocks at the bottom': '所选功能块底端对齐', 'Align bottom': '底端对齐',
    'Align the selected blocks on the left': '所选功能块左对齐', 'Align left': '左对齐',
    'Align the selected blocks on the right': '所选功能块右对齐', 'Align right': '右对齐',
    'Paste the clipboard where you clicked': '在单击处粘贴剪贴板内容', 'Paste here': '粘贴到此处',
    'Show the diagram smaller': '缩小显示图形', 'Zoom out': '缩小',
    'Show the diagram larger': '放大显示图形', 'Zoom in': '放大',
    'Show the diagram at the normal size': '以正常大小显示图形', 'Normal size': '正常大小',
    'Show or hide the I/O block palette': '显示或隐藏 I/O 功能块面板', 'I/O blocks': 'I/O 功能块',
    'Show or hide the logic block palette': '显示或隐藏逻辑功能块面板', 'Logic blocks': '逻辑功能块',
    'Show or hide the function block palette': '显示或隐藏功能块面板',
    'Function blocks': '特殊功能块',
    'Split a wire with a junction': '用节点分割连线', 'Junction': '节点',
    'Place a high-speed input': '放置高速输入', 'High-speed input': '高速输入',
    'List all blocks with their settings': '列出所有功能块及其设置', 'Block list': '功能块列表',
    'List the selected blocks with their settings': '列出所选功能块及其设置',
    'List selection': '列出所选',
    'Edit the HMI screens': '编辑 HMI 画面', 'HMI editor': 'HMI 编辑器',
    'Edit the comments of all blocks': '编辑所有功能块的注释', 'Comment table': '注释表',
    'Set the number of diagram pages': '设置图形页数', 'Pages': '页数',
    'Edit the project information of the printout': '编辑打印输出的工程信息',
    'Project information': '工程信息',
    'Set the station ID and the controller options': '设置站号和控制器选项',
    'Controller setup': '控制器设置',
    "Set the controller's display language": '设置控制器的显示语言',
    'Controller language': '控制器语言',
    'Set the analog inputs Ai01 to Ai04': '设置模拟量输入 Ai01 到 Ai04', 'Analog inputs': '模拟量输入',
    'Connect to a controller on a serial port': '通过串口连接控制器', 'Connect': '连接',
    'Go online or offline with the controller': '与控制器在线或离线', 'Online': '在线',
    'Go offline and leave the controller running': '离线并让控制器继续运行',
    'Leave online': '退出在线',
    'Read the program from the controller': '从控制器读取程序', 'Read program': '读取程序',
    'Write the program to the controller': '将程序写入控制器', 'Write program': '写入程序',
    'Set the controller password': '设置控制器密码', 'Password': '密码',
    'Run the program': '运行程序', 'Run': '运行',
    'Stop the program': '停止程序', 'Stop': '停止',
    'Set the controller clock': '设置控制器时钟', 'Clock': '时钟',
    'Start or end the simulation': '开始或结束仿真', 'Simulation': '仿真',
    'Show the controller front panel': '显示控制器面板', 'Front panel': '控制器面板',
    'Show the diagram': '显示图形', 'Diagram': '图形',
    'Show the digital inputs and outputs': '显示数字量输入和输出', 'Digital I/O': '数字量 I/O',
    'Show the link points': '显示连接点', 'Link points': '连接点',
    'Set the high-speed input frequencies': '设置高速输入频率', 'High-speed inputs': '高速输入',
    'Set the analog inputs Ai05 to Ai08': '设置模拟量输入 Ai05 到 Ai08',
    'Analog inputs 5-8': '模拟量输入 5-8',
    'Select and move': '选择和移动', 'Pointer': '指针',
    'Place a text box': '放置文本框', 'Text': '文本',
    'Draw a wire between two pins': '在两个引脚之间画连线', 'Wire': '连线',
    'Place a digital input I': '放置数字量输入 I',
    'Place an analog input Ai': '放置模拟量输入 Ai',
    'Place an output Q': '放置输出 Q',
    'Place an X input': '放置 X 输入',
    'Place a Y output': '放置 Y 输出',
    'Place a marker M': '放置中间继电器 M',
    'Place an N marker': '放置 N 中间继电器',
    'Place an HMI screen block': '放置 HMI 画面块',
    'Place a PWM output': '放置 PWM 输出',
    'Place a shift block': '放置移位块',
    'Place a link block': '放置连接块',
    'Place the constant High': '放置常量高电平',
    'Place the constant Low': '放置常量低电平',
    'Place a pulse block': '放置脉冲块',
    'Place an RS trigger': '放置 RS 触发器',
    'Place a rising edge detector': '放置上升沿检测', 'Rising edge': '上升沿',
    'Place a falling edge detector': '放置下降沿检测', 'Falling edge': '下降沿',
    'Place a timer': '放置定时器',
    'Place a counter': '放置计数器',
    'Place a real-time clock switch': '放置实时时钟开关',
    'Place an analog comparator': '放置模拟量比较器',
    'Place an AND gate': '放置 AND 门',
    'Place an AND gate with edge': '放置带边沿的 AND 门',
    'Place a NAND gate': '放置 NAND 门',
    'Place a NAND gate with edge': '放置带边沿的 NAND 门',
    'Place an OR gate': '放置 OR 门',
    'Place a NOR gate': '放置 NOR 门',
    'Place an XOR gate': '放置 XOR 门',
    'Place a NOT gate': '放置 NOT 门',
    'Print the pages': '打印各页',
    'Show the next page': '显示下一页', 'Next page': '下一页',
    'Show the previous page': '显示上一页', 'Previous page': '上一页',
    'Show the page larger': '放大显示页面',
    'Show the page smaller': '缩小显示页面',
    'Close the print preview': '关闭打印预览',
    # Menus (mnemonic and shortcut added by the script)
    'File': '文件', 'New...': '新建...', 'Open...': '打开...', 'Print Setup...': '打印设置...',
    'View': '视图', 'Language': '语言', 'User Guide': '用户指南',
    'About QuillPC...': '关于 QuillPC...', 'Close All': '全部关闭', 'Save As...': '另存为...',
    'Project Information...': '工程信息...', 'Print...': '打印...', 'Print Preview': '打印预览',
    'Edit': '编辑', 'Select All': '全选', 'Find...': '查找...', 'Delete All Texts': '删除所有文本',
    'Front Panel': '控制器面板', 'Zoom In': '放大', 'Zoom Out': '缩小', 'Normal Size': '正常大小',
    'I/O Blocks': 'I/O 功能块', 'Logic Blocks': '逻辑功能块', 'Function Blocks': '特殊功能块',
    'Display Option': '显示选项', 'Controller': '控制器',
    'Digital I/O Panel': '数字量 I/O 面板', 'Link Panel': '连接点面板',
    'Analog Inputs 1-4...': '模拟量输入 1-4...', 'Analog Inputs 5-8...': '模拟量输入 5-8...',
    'High-Speed Inputs...': '高速输入...', 'Connect...': '连接...',
    'Leave Online, Keep Running': '退出在线，保持运行', 'Read Program': '读取程序',
    'Write Program': '写入程序', 'Password...': '密码...', 'Clock...': '时钟...',
    'Controller Setup...': '控制器设置...', 'Controller Language...': '控制器语言...',
    'Input I': '输入 I', 'Analog Input Ai': '模拟量输入 Ai', 'High-Speed Input': '高速输入',
    'Output Q': '输出 Q', 'X Input': 'X 输入', 'Y Output': 'Y 输出', 'Marker M': '中间继电器 M',
    'N Marker': 'N 中间继电器', 'AND (Edge)': 'AND（边沿）', 'NAND (Edge)': 'NAND（边沿）',
    'Analog Comparator': '模拟量比较器', 'RS Trigger': 'RS 触发器', 'Rising Edge': '上升沿',
    'Falling Edge': '下降沿', 'Auto Layout': '自动排列', 'Align': '对齐', 'Top': '顶端',
    'Bottom': '底端', 'Left': '左', 'Right': '右', 'Block List...': '功能块列表...',
    'HMI Editor...': 'HMI 编辑器...', 'Comment Table...': '注释表...', 'Pages...': '页数...',
    'Change Model...': '更改型号...', 'Page': '页面', 'Paste Here': '粘贴到此处',
    'List Selected Blocks...': '列出所选功能块...', 'Selection': '所选内容',
    # Dialogs
    'About QuillPC': '关于 QuillPC', 'OK': '确定', 'Cancel': '取消',
    'Controller Model': '控制器型号', 'Model:': '型号：', 'Yes': '是', 'No': '否',
    'Name:': '名称：', 'Analog Input': '模拟量输入', 'Value (V):': '数值 (V)：',
    'Frequency (Hz):': '频率 (Hz)：', 'Screen:': '画面：', 'High-Speed Inputs': '高速输入',
    'HS-I01 (Hz):': 'HS-I01 (Hz)：', 'HS-I02 (Hz):': 'HS-I02 (Hz)：', 'Apply': '应用',
    'Block Comment': '功能块注释', 'Text:': '文本：', 'Time:': '时间：', 'Current:': '当前值：',
    'On time:': '接通时间：', 'Off time:': '断开时间：', 'Preset:': '设定值：',
    'Fixed time (s):': '固定时间 (秒)：', 'Real-Time Clock': '实时时钟', 'To:': '至：',
    'On hour:': '接通时：', 'On minute:': '接通分：', 'Off hour:': '断开时：',
    'Off minute:': '断开分：', 'On year:': '接通年：', 'On month:': '接通月：', 'On day:': '接通日：',
    'Off year:': '断开年：', 'Off month:': '断开月：', 'Off day:': '断开日：', 'Now:': '现在：',
    'Reference (V):': '参考值 (V)：', 'Parameter:': '参数：', 'Q outputs': 'Q 输出',
    'Y outputs': 'Y 输出', 'Kind:': '类型：', 'Address': '地址', 'From station': '随站号',
    'First point:': '起始点：', 'Block List': '功能块列表', 'Blocks:': '功能块：',
    'HMI Editor': 'HMI 编辑器', 'Parameters:': '参数：', 'Screen on': '画面有效',
    'Whole line': '整行', 'Text row': '文本行', 'Value': '数值', 'Character': '字符',
    'Insert': '插入', 'Clear': '清除', 'Characters...': '字符...', 'Copy screen': '复制画面',
    'LCD Characters': 'LCD 字符', 'Convert': '转换', 'By name': '按名称', 'By comment': '按注释',
    'Down': '向下', 'Up': '向上', 'Find Next': '查找下一个', 'Number of pages:': '页数：',
    'Project Information': '工程信息', 'Print the information': '打印工程信息',
    'Print the diagram': '打印图形', 'Print the parameters': '打印参数',
    'Comment Table': '注释表', 'Port': '串口', 'Use the station ID of the project': '使用工程的站号',
    'Search station IDs': '搜索站号', 'Close port': '关闭串口', 'Searching': '正在搜索',
    'Transfer': '传送', 'Change Password': '更改密码', 'Old password:': '旧密码：',
    'New password:': '新密码：', 'Set Password': '设置密码', 'Password:': '密码：',
    'No password': '无密码', 'Controller Clock': '控制器时钟',
    'Sunday\\nMonday\\nTuesday\\nWednesday\\nThursday\\nFriday\\nSaturday':
        '星期日\\n星期一\\n星期二\\n星期三\\n星期四\\n星期五\\n星期六',
    'Year:': '年：', 'Month:': '月：', 'Day:': '日：', 'Hour:': '时：', 'Minute:': '分：',
    'Analog Channels': '模拟量通道',
    'A1 gain:': 'A1 增益：', 'A2 gain:': 'A2 增益：', 'A3 gain:': 'A3 增益：', 'A4 gain:': 'A4 增益：',
    'A1 offset:': 'A1 偏移：', 'A2 offset:': 'A2 偏移：', 'A3 offset:': 'A3 偏移：',
    'A4 offset:': 'A4 偏移：',
    'Controller Language': '控制器语言',
    'English\\nDeutsch\\nFrançais\\nEspañol\\nItaliano\\nPortuguês\\nChinese':
        '英文\\n德文\\n法文\\n西班牙文\\n意大利文\\n葡萄牙文\\n中文',
    'Controller Setup': '控制器设置', 'Station ID:': '站号：', 'New station ID:': '新站号：',
    'Keys enabled': '按键有效', 'Run at power on': '上电运行', 'Backlight always on': '背光常亮',
    'Expansion inputs': '扩展输入', 'None\\nX01-X04\\nX01-X08\\nX01-X12': '无\\nX01-X04\\nX01-X08\\nX01-X12',
    'Advanced': '高级', 'Link Points': '连接点',
    'Analog Inputs Ai01-Ai04': '模拟量输入 Ai01-Ai04', 'Analog Inputs Ai05-Ai08': '模拟量输入 Ai05-Ai08',
}
for n in range(1, 9):
    ZH[f'Ai0{n} (V):'] = f'Ai0{n} (V)：'
ZH['Mode &1\\nMode &2\\nMode &3'] = '模式 &1\\n模式 &2\\n模式 &3'
for word in ('AND', 'NAND', 'OR', 'NOR', 'XOR', 'NOT', 'PWM', 'HMI'):
    ZH[word] = word

# Simplified -> Traditional for the characters the texts use.
S2T = dict(zip(
    '编软件程无法开所需文请检查装夹该损坏语将在下次启动时生效是否继续修改保存仿真运行离线准备打印机未认后再预览'
    '无排列已停止一中将超过个块剪贴板内容粘贴型号空闲操作数不足图错误输入连接定时器编号但只剩可用于第二间'
    '请值之范围效起始点超出了该类量删除页面上仍然这些日期未找到该字宽能大于周画已留注释现自动先'
    '串口经应答电缆站同使用读取确屏幕允许码正写入设置与符帧收请求拒绝被锁报告统存储实钟没有令辑'
    '保留误功块输继器画移位字传送点触发计较边沿延累断闪烁启通减设值停继续从零频率窗每天周按显示关随手'
    '秒分星年份数时基固限类型称状态脉参审核说明设计公司工程新建打开所全另为选择其退出复制项切查找名撤销恢'
    '版本关于英简体繁帮助指南更面对齐顶端底左右缩小放大常隐藏逻辑特殊节分割列表信息选项离让台通过'
    '沿检测门带效行文本插入清除转换向单击',
    '編軟件程無法開所需文請檢查裝夾該損壞語將在下次啟動時生效是否繼續修改保存仿真運行離線準備打印機未認後再預覽'
    '無排列已停止一中將超過個塊剪貼板內容粘貼型號空閒操作數不足圖錯誤輸入連接定時器編號但只剩可用於第二間'
    '請值之範圍效起始點超出了該類量刪除頁面上仍然這些日期未找到該字寬能大於週畫已留註釋現自動先'
    '串口經應答電纜站同使用讀取確屏幕允許碼正寫入設置與符幀收請求拒絕被鎖報告統存儲實鐘沒有令輯'
    '保留誤功塊輸繼器畫移位字傳送點觸發計較邊沿延累斷閃爍啟通減設值停繼續從零頻率窗每天週按顯示關隨手'
    '秒分星年份數時基固限類型稱狀態脈參審核說明設計公司工程新建打開所全另為選擇其退出複製項切查找名撤銷恢'
    '版本關於英簡體繁幫助指南更面對齊頂端底左右縮小放大常隱藏邏輯特殊節分割列表信息選項離讓台通過'
    '沿檢測門帶效行文本插入清除轉換向單擊'))
S2T.update({'电': '電', '压': '壓', '区': '區', '间': '間', '时': '時', '级': '級', '务': '務',
            '认': '認', '户': '戶', '单': '單', '帧': '幀', '请': '請', '储': '儲', '问': '問',
            '备': '備', '态': '態', '画': '畫', '钟': '鐘', '为': '為', '这': '這', '览': '覽',
            '么': '麼', '径': '徑', '页': '頁', '厂': '廠', '义': '義', '读': '讀', '杂': '雜',
            '复': '復', '萄': '萄', '葡': '葡', '号': '號', '将': '將', '择': '擇', '拟': '擬', '创': '創',
            '当': '當', '仅': '僅', '关': '關', '后': '後', '钮': '鈕', '键': '鍵', '亮': '亮',
            '扩': '擴', '展': '展', '增': '增', '益': '益', '偏': '偏', '德': '德', '法': '法',
            '班': '班', '牙': '牙', '意': '意', '利': '利', '搜': '搜', '索': '索', '旧': '舊',
            '高': '高', '低': '低', '电平': '電平', '计': '計', '数': '數', '级': '級',
            '内': '內', '无': '無', '误': '誤', '线': '線', '闪': '閃', '烁': '爍', '补': '補',
            '总': '總', '维': '維', '护': '護', '标': '標', '题': '題', '两': '兩', '冲': '衝', '吗': '嗎', '处': '處', '张': '張',
            '结': '結', '绪': '緒', '脚': '腳', '进': '進', '针': '針', '闭': '閉'})
S2T['制'] = '制'
# Words that differ by more than characters (longest first where they overlap).
T_WORDS = {'文件夹': '資料夾', '打印机': '印表機', '保存': '儲存', '文件': '檔案', '打印': '列印', '软件': '軟體', '程序': '程式', '串口': '串列埠',
           '屏幕': '螢幕', '信息': '資訊', '默认': '預設', '视图': '檢視', '撤销': '復原',
           '粘贴': '貼上', '剪切': '剪下', '设置': '設定', '工程': '專案', '字符': '字元',
           '中间继电器': '輔助繼電器', '存储器': '記憶體', '项目': '專案', '鼠标': '滑鼠',
           '复制': '複製', '恢复': '重做', '意大利': '義大利', '简体': '簡體', '繁体': '繁體'}


def to_traditional(text):
    for s, t in T_WORDS.items():
        text = text.replace(s, t)
    return ''.join(S2T.get(ch, ch) for ch in text)


MNEMONIC = re.compile(r'&(.)')


def translate(text):
    """English source text (escapes kept) -> Simplified text, or None."""
    if text in ZH:
        return ZH[text]
    # Menu and button texts: "&Open...\tCtrl+O" -> "打开(&O)...\tCtrl+O"
    accel = ''
    body = text
    if '\\t' in body:
        body, accel = body.split('\\t', 1)
        accel = '\\t' + accel
    key = None
    m = MNEMONIC.search(body)
    if m:
        key = m.group(1)
        body = body[:m.start()] + body[m.start() + 1:]
    if '\\n' in body and body not in ZH:  # command prompt "status\ntip"
        parts = body.split('\\n')
        if all(p in ZH for p in parts):
            return '\\n'.join(ZH[p] for p in parts)
        return None
    if body not in ZH:
        return None
    zh = ZH[body]
    if key:
        dots = ''
        if zh.endswith('...'):
            zh, dots = zh[:-3], '...'
        zh = f'{zh}(&{key.upper()}){dots}'
    return zh + accel


QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def statement_key(line, m, block):
    """Key of a quoted statement: control and item ids repeat across dialogs and menus, so the
    key of an indented statement names the block it stands in."""
    key = line[:m.start()].strip()
    return (block, key) if line[:1].isspace() else ('', key)


def existing_texts(path):
    """Statement key -> text of a language file, to keep hand translations."""
    result = {}
    if not os.path.exists(path):
        return result
    block = ''
    for line in open(path, encoding='utf-8'):
        m = QUOTED.search(line)
        if line[:1].strip() and not line.startswith('#'):
            block = line.split('"')[0].strip()
        if m:
            result[statement_key(line, m, block)] = m.group(1)
    return result


def main():
    master = open(os.path.join(LANG, 'FBDsrc.txt'), encoding='utf-8').read().splitlines()
    missing = set()
    bad = set()
    for lib, convert, encoding, title in (
            ('FBDsrc_Simplified.txt', lambda s: s, 'gbk', 'Simplified Chinese'),
            ('FBDsrc_Traditional.txt', to_traditional, 'big5', 'Traditional Chinese')):
        path = os.path.join(LANG, lib)
        old = existing_texts(path)
        english = existing_texts(os.path.join(LANG, 'FBDsrc.txt'))
        out = []
        block = ''
        for line in master:
            if line[:1].strip() and not line.startswith('#'):
                block = line.split('"')[0].strip()
            if line.startswith('# QuillPC language library'):
                out.append(f'# QuillPC language library: {title} '
                           f'(library "{lib.replace(".txt", ".dll")}").')
                continue
            m = QUOTED.search(line)
            if not m or line.lstrip().startswith('#'):
                out.append(line)
                continue
            key = statement_key(line, m, block)
            src = m.group(1)
            kept = old.get(key)
            zh = translate(src)
            if zh is not None:
                new = convert(zh)
            elif kept is not None and kept != english.get(key):
                new = kept  # translated by hand in the language file
            else:
                missing.add(src)
                new = src
            try:
                new.encode(encoding)
            except UnicodeEncodeError:
                bad.update(ch for ch in new if not ch.encode(encoding, 'ignore'))
            out.append(line[:m.start()] + '"' + new + '"' + line[m.end():])
        with open(path, 'w', encoding='utf-8', newline='\n') as f:
            f.write('\n'.join(out) + '\n')
    for text in sorted(missing):
        print('untranslated:', text)
    if bad:
        sys.exit('characters without a Traditional form in the table: ' + ''.join(sorted(bad)))


if __name__ == '__main__':
    main()
